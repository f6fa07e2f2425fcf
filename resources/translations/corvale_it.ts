<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ArchiveCore</name>
    <message>
        <source>This file uses an unsupported compression method or is password-protected.</source>
        <translation>Questo file usa un metodo di compressione non supportato o è protetto da password.</translation>
    </message>
    <message>
        <source>Too large to preview</source>
        <translation>Troppo grande per l’anteprima</translation>
    </message>
    <message>
        <source>The operation was cancelled.</source>
        <translation>L’operazione è stata annullata.</translation>
    </message>
    <message>
        <source>At least %1 of data is missing.</source>
        <translation>Mancano almeno %1 di dati.</translation>
    </message>
    <message>
        <source>Damaged archive</source>
        <translation>Archivio danneggiato</translation>
    </message>
    <message>
        <source>Unsupported format</source>
        <translation>Formato non supportato</translation>
    </message>
    <message>
        <source>Invalid ZIP file</source>
        <translation>File ZIP non valido</translation>
    </message>
    <message>
        <source>Password-protected archive</source>
        <translation>Archivio protetto da password</translation>
    </message>
    <message>
        <source>Unsupported encryption</source>
        <translation>Cifratura non supportata</translation>
    </message>
    <message>
        <source>Can’t read the archive</source>
        <translation>Impossibile leggere l’archivio</translation>
    </message>
    <message>
        <source>The archive is incomplete or contains corrupted data.</source>
        <translation>L’archivio è incompleto o contiene dati danneggiati.</translation>
    </message>
    <message>
        <source>The file may not be a valid archive.</source>
        <translation>Il file potrebbe non essere un archivio valido.</translation>
    </message>
    <message>
        <source>The archive may be damaged.</source>
        <translation>L’archivio potrebbe essere danneggiato.</translation>
    </message>
    <message>
        <source>Its contents can’t be shown without the password.</source>
        <translation>Il contenuto non può essere mostrato senza la password.</translation>
    </message>
    <message>
        <source>This archive’s encryption is not supported, even with the right password.</source>
        <translation>La cifratura di questo archivio non è supportata, nemmeno con la password giusta.</translation>
    </message>
    <message>
        <source>Make sure the file is available and try again.</source>
        <translation>Assicurati che il file sia disponibile e riprova.</translation>
    </message>
    <message>
        <source>“%1” is not a regular file.</source>
        <translation>“%1” non è un file regolare.</translation>
    </message>
    <message>
        <source>“%1” lies more than %2 archives deep. Extract it to look inside.</source>
        <translation>“%1” si trova a più di %2 archivi di profondità. Estrailo per guardarci dentro.</translation>
    </message>
    <message>
        <source>“%1” holds a copy of an archive it lies in; opening it would never end.</source>
        <translation>“%1” contiene una copia di un archivio in cui si trova; aprirlo non finirebbe mai.</translation>
    </message>
    <message>
        <source>There isn’t enough free space to open “%1”.</source>
        <translation>Non c’è abbastanza spazio libero per aprire “%1”.</translation>
    </message>
</context>
<context>
    <name>Controls</name>
    <message>
        <source>Corvale by Ferrowind · Free, private and secure · Support me on</source>
        <translation>Corvale di Ferrowind · Gratuito, riservato e sicuro · Sostienimi su</translation>
    </message>
    <message>
        <source>Buy Me a Coffee</source>
        <translation>Buy Me a Coffee</translation>
    </message>
</context>
<context>
    <name>Corvale</name>
    <message>
        <source>Corvale</source>
        <translation>Corvale</translation>
    </message>
    <message>
        <source>About Corvale</source>
        <translation>Informazioni su Corvale</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Controlla aggiornamenti…</translation>
    </message>
    <message>
        <source>Hide Corvale</source>
        <translation>Nascondi Corvale</translation>
    </message>
    <message>
        <source>Quit Corvale</source>
        <translation>Esci da Corvale</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Estrai</translation>
    </message>
    <message>
        <source>Extract “%1”</source>
        <translation>Estrai “%1”</translation>
    </message>
    <message>
        <source>Choose where to extract the selected items.</source>
        <translation>Scegli dove estrarre gli elementi selezionati.</translation>
    </message>
    <message>
        <source>Choose where to extract the archive. A folder named after it will be created.</source>
        <translation>Scegli dove estrarre l’archivio. Verrà creata una cartella con il suo nome.</translation>
    </message>
    <message>
        <source>Browse archives right in the preview: open an archive with Corvale Preview from the file manager, open folders with a double-click, and extract everything or just the selected items.</source>
        <translation>Sfoglia gli archivi direttamente nell’anteprima: apri un archivio con Corvale Preview dal gestore di file, apri le cartelle con un doppio clic ed estrai tutto o solo gli elementi selezionati.</translation>
    </message>
    <message>
        <source>Supported formats</source>
        <translation>Formati supportati</translation>
    </message>
    <message>
        <source>Register Again</source>
        <translation>Registra di nuovo</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
    <message>
        <source>Ready to use</source>
        <translation>Pronto all’uso</translation>
    </message>
    <message>
        <source>To look inside an archive, open it with Corvale Preview from your file manager’s “Open With” menu, then extract from the preview.</source>
        <translation>Per guardare dentro un archivio, aprilo con Corvale Preview dal menu “Apri con” del gestore di file, poi estrai dall’anteprima.</translation>
    </message>
    <message>
        <source>Extraction is blocked</source>
        <translation>L’estrazione è bloccata</translation>
    </message>
    <message>
        <source>The session bus has not taken up Corvale’s background service. Choose Register Again; if this stays, log out and back in.</source>
        <translation>Il bus di sessione non ha accolto il servizio in background di Corvale. Scegli Registra di nuovo; se il problema resta, esci dalla sessione e rientra.</translation>
    </message>
    <message>
        <source>Extraction isn’t available</source>
        <translation>L’estrazione non è disponibile</translation>
    </message>
    <message>
        <source>Open Corvale again from the folder where it is installed.</source>
        <translation>Apri di nuovo Corvale dalla cartella in cui è installato.</translation>
    </message>
    <message>
        <source>No session bus is running, so the preview cannot reach Corvale. Log in to a desktop session that starts one (on Debian, the package dbus-user-session provides it).</source>
        <translation>Non è attivo alcun bus di sessione, quindi l’anteprima non può raggiungere Corvale. Accedi a una sessione desktop che ne avvii uno (su Debian lo fornisce il pacchetto dbus-user-session).</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>“%1” is password-protected</source>
        <translation>“%1” è protetto da password</translation>
    </message>
    <message>
        <source>The password is incorrect. Try again.</source>
        <translation>La password non è corretta. Riprova.</translation>
    </message>
    <message>
        <source>Enter the password to extract its contents.</source>
        <translation>Inserisci la password per estrarne il contenuto.</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <translation>CRITICO</translation>
    </message>
    <message>
        <source>Update required</source>
        <translation>Aggiornamento necessario</translation>
    </message>
    <message>
        <source>This version has an important problem, fixed in an update. To keep using Corvale, install version %1.</source>
        <translation>Questa versione ha un problema importante, corretto in un aggiornamento. Per continuare a usare Corvale, installa la versione %1.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Download the update from the website</source>
        <translation>Scarica l’aggiornamento dal sito web</translation>
    </message>
    <message>
        <source>Open the downloaded file and install it in place of this version.</source>
        <translation>Apri il file scaricato e installalo al posto di questa versione.</translation>
    </message>
</context>
<context>
    <name>CorvalePreview</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Data di modifica</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>The archive could not be read.</source>
        <translation>Non è stato possibile leggere l’archivio.</translation>
    </message>
    <message>
        <source>Select a file</source>
        <translation>Seleziona un file</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Hide Preview</source>
        <translation>Nascondi anteprima</translation>
    </message>
    <message>
        <source>With several files, the arrow keys switch between them: use the mouse to choose here.</source>
        <translation>Con più file, le frecce passano dall’uno all’altro: qui scegli con il mouse.</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 selezionati</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 elemento</translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation>%1 elementi</translation>
    </message>
    <message>
        <source>Modified %1</source>
        <translation>Modificato: %1</translation>
    </message>
    <message>
        <source>Show Preview</source>
        <translation>Mostra anteprima</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Extract Selected…</source>
        <translation>Estrai selezionati…</translation>
    </message>
    <message>
        <source>Extract only the selected items to a folder of your choice</source>
        <translation>Estrai solo gli elementi selezionati in una cartella a tua scelta</translation>
    </message>
    <message>
        <source>Decompress To…</source>
        <translation>Decomprimi in…</translation>
    </message>
    <message>
        <source>Decompress the archive to a folder of your choice</source>
        <translation>Decomprimi l’archivio in una cartella a tua scelta</translation>
    </message>
    <message>
        <source>Password-protected</source>
        <translation>Protetto da password</translation>
    </message>
    <message>
        <source>This archive has no index</source>
        <translation>Questo archivio non ha un indice</translation>
    </message>
    <message>
        <source>Show Contents</source>
        <translation>Mostra contenuto</translation>
    </message>
    <message>
        <source>Here you use the mouse</source>
        <translation>Qui si usa il mouse</translation>
    </message>
    <message>
        <source>With several files, the arrow keys switch between them.</source>
        <translation>Con più file, i tasti freccia passano dall’uno all’altro.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Ho capito</translation>
    </message>
    <message>
        <source>Don’t Show Again</source>
        <translation>Non mostrare più</translation>
    </message>
    <message>
        <source>To show its contents, the entire archive (%1) must be read.</source>
        <translation>Per mostrarne il contenuto bisogna leggere l’intero archivio (%1).</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 file</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 file</translation>
    </message>
    <message>
        <source>1 folder</source>
        <translation>1 cartella</translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation>%1 cartelle</translation>
    </message>
    <message>
        <source>%1 compressed</source>
        <translation>%1 compressi</translation>
    </message>
    <message>
        <source>1 selected</source>
        <translation>1 selezionato</translation>
    </message>
    <message>
        <source>Extraction unavailable: open the Corvale app once, then retry.</source>
        <translation>Estrazione non disponibile: apri una volta l’app Corvale, poi riprova.</translation>
    </message>
    <message>
        <source>Extraction unavailable: no session bus is running.</source>
        <translation>Estrazione non disponibile: non è attivo alcun bus di sessione.</translation>
    </message>
    <message>
        <source>Extraction unavailable: Corvale could not be started. Retry, or reinstall it.</source>
        <translation>Estrazione non disponibile: impossibile avviare Corvale. Riprova o reinstallalo.</translation>
    </message>
    <message>
        <source>Corvale’s preview shows archives. Press Space to close it, or an arrow key for the next file.</source>
        <translation>L’anteprima di Corvale mostra gli archivi. Premi Spazio per chiuderla o un tasto freccia per il file successivo.</translation>
    </message>
    <message>
        <source>“%1” is not an archive</source>
        <translation>“%1” non è un archivio</translation>
    </message>
    <message>
        <source>No application could be started to open it.</source>
        <translation>Non è stato possibile avviare un’applicazione per aprirlo.</translation>
    </message>
    <message>
        <source>“%1” is a folder</source>
        <translation>“%1” è una cartella</translation>
    </message>
    <message>
        <source>“%1” can’t be found</source>
        <translation>Impossibile trovare “%1”</translation>
    </message>
    <message>
        <source>It may have been moved or deleted.</source>
        <translation>Potrebbe essere stato spostato o eliminato.</translation>
    </message>
    <message>
        <source>“%1” is not in a local folder</source>
        <translation>“%1” non si trova in una cartella locale</translation>
    </message>
    <message>
        <source>Corvale’s preview can show only files stored on this computer.</source>
        <translation>L’anteprima di Corvale può mostrare solo i file salvati su questo computer.</translation>
    </message>
    <message>
        <source>Too many archives inside one another</source>
        <translation>Troppi archivi uno dentro l’altro</translation>
    </message>
    <message>
        <source>The archive contains itself</source>
        <translation>L’archivio contiene se stesso</translation>
    </message>
    <message>
        <source>Not enough space</source>
        <translation>Spazio insufficiente</translation>
    </message>
    <message>
        <source>In “%1”.</source>
        <translation>In “%1”.</translation>
    </message>
    <message>
        <source>In “%1”: %2</source>
        <translation>In “%1”: %2</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Open with the application the desktop uses for this type</source>
        <translation>Apri con l’applicazione che il desktop usa per questo tipo</translation>
    </message>
    <message>
        <source>Open Inside</source>
        <translation>Apri all’interno</translation>
    </message>
    <message>
        <source>Corvale could not make a private folder for the files it opens.</source>
        <translation>Corvale non ha potuto creare una cartella privata per i file che apre.</translation>
    </message>
    <message>
        <source>Opening “%1”…</source>
        <translation>Apertura di “%1”…</translation>
    </message>
    <message>
        <source>“%1” needs its password.</source>
        <translation>“%1” richiede la password.</translation>
    </message>
    <message>
        <source>It cannot be opened from here. Extract Selected… asks for the password and extracts it to a folder of your choice.</source>
        <translation>Non si può aprire da qui. Estrai selezionati… chiede la password e lo estrae in una cartella a tua scelta.</translation>
    </message>
</context>
<context>
    <name>Extraction</name>
    <message>
        <source>Could not extract “%1”.</source>
        <translation>Impossibile estrarre “%1”.</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Si è verificato un errore sconosciuto.</translation>
    </message>
    <message>
        <source>No such item in the archive</source>
        <translation>Elemento non presente nell’archivio</translation>
    </message>
    <message>
        <source>Nothing in “%1” is named “%2”.</source>
        <translation>In “%1” non c’è nulla che si chiami “%2”.</translation>
    </message>
    <message>
        <source>Extracting “%1”…</source>
        <translation>Estrazione di “%1”…</translation>
    </message>
    <message>
        <source>The archive no longer exists at %1.</source>
        <translation>L’archivio non esiste più in %1.</translation>
    </message>
    <message>
        <source>The archive could not be extracted (it may be damaged or password-protected).</source>
        <translation>Impossibile estrarre l’archivio (potrebbe essere danneggiato o protetto da password).</translation>
    </message>
    <message>
        <source>1 file was not extracted: it is password-protected or uses an unsupported compression method.</source>
        <translation>1 file non è stato estratto: è protetto da password o usa un metodo di compressione non supportato.</translation>
    </message>
    <message>
        <source>%1 files were not extracted: they are password-protected or use an unsupported compression method.</source>
        <translation>%1 file non sono stati estratti: sono protetti da password o usano un metodo di compressione non supportato.</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ieri</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Domani</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>A date (or &quot;Today&quot;) and a time of day in a file list: &quot;Jan 5, 2024 at 3:04 PM&quot;.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A date in numbers (or &quot;Today&quot;) and a time of day in a narrow file-list column: &quot;6/1/20, 3:04 PM&quot;.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 byte</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message>
        <source>%1 PB</source>
        <translation>%1 PB</translation>
    </message>
    <message>
        <source>%1 EB</source>
        <translation>%1 EB</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
</context>
</TS>
