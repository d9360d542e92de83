#pragma once
// Statement capture of the test suite: when the environment variable EIS_CAPTURA_SQL names a
// file, every distinct statement the database layer runs in this process is written to it (the
// file starts empty), one JSON array holding the text per line. The check of the other
// database kinds' dialects reads these files.

void InstalaCapturaComandos();
