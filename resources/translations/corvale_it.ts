<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ArchiveCore</name>
    <message>
        <source>This file uses an unsupported compression method or is password-protected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too large to preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operation was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At least %1 of data is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Damaged archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid ZIP file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password-protected archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported encryption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can’t read the archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive is incomplete or contains corrupted data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file may not be a valid archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive may be damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its contents can’t be shown without the password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This archive’s encryption is not supported, even with the right password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make sure the file is available and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Controls</name>
    <message>
        <source>Corvale by Ferrowind · Free, private and secure · Support me on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buy Me a Coffee</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Corvale</name>
    <message>
        <source>Corvale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Corvale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Corvale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Corvale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose where to extract the selected items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose where to extract the archive. A folder named after it will be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse archives right in the preview: open an archive with Corvale Preview from the file manager, open folders with a double-click, and extract everything or just the selected items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Supported formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready to use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To look inside an archive, open it with Corvale Preview from your file manager’s “Open With” menu, then extract from the preview.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction is blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session bus has not taken up Corvale’s background service. Choose Register Again; if this stays, log out and back in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction isn’t available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Corvale again from the folder where it is installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No session bus is running, so the preview cannot reach Corvale. Log in to a desktop session that starts one (on Debian, the package dbus-user-session provides it).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is password-protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password is incorrect. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the password to extract its contents.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This version has an important problem, fixed in an update. To keep using Corvale, install version %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download the update from the website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the downloaded file and install it in place of this version.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CorvalePreview</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With several files, the arrow keys switch between them: use the mouse to choose here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract Selected…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract only the selected items to a folder of your choice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decompress To…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decompress the archive to a folder of your choice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password-protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This archive has no index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Here you use the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With several files, the arrow keys switch between them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Got it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don’t Show Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To show its contents, the entire archive (%1) must be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 compressed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction unavailable: open the Corvale app once, then retry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction unavailable: no session bus is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction unavailable: Corvale could not be started. Retry, or reinstall it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvale’s preview shows archives. Press Space to close it, or an arrow key for the next file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is not an archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No application could be started to open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” can’t be found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It may have been moved or deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is not in a local folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvale’s preview can show only files stored on this computer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Extraction</name>
    <message>
        <source>Could not extract “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No such item in the archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing in “%1” is named “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting “%1”…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive no longer exists at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive could not be extracted (it may be damaged or password-protected).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 file was not extracted: it is password-protected or uses an unsupported compression method.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files were not extracted: they are password-protected or use an unsupported compression method.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>A date (or &quot;Today&quot;) and a time of day in a file list: &quot;Jan 5, 2024 at 3:04 PM&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A date in numbers (or &quot;Today&quot;) and a time of day in a narrow file-list column: &quot;6/1/20, 3:04 PM&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 PB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 EB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
