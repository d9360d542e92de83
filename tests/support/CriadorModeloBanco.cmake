# Writes SAIDA, the source that gives the test programs the SHA-256 of BIBLIOTECA, the library whose
# CriaBancoFirebird makes the test databases' template (tests/support/BancoTeste.cpp names the
# template by it). The file is rewritten only when the library's bytes change.
file(SHA256 "${BIBLIOTECA}" sha256)
file(CONFIGURE OUTPUT "${SAIDA}" CONTENT "// Written by the build from the bytes of ${BIBLIOTECA}.
extern const char sCriadorModeloBanco[];
const char sCriadorModeloBanco[] = \"${sha256}\";
")
