/*
 * Prints one greeting line to standard output and exits with success.
 */
#include <stdio.h>

int main(void)
{
    puts("hello from inside an archive");
    return 0;
}
