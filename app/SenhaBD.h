#pragma once
// The database password of senhabd.dat (stored scrambled) and the built-in default password.

#include <QString>

#include <optional>

class QSettings;

// The password a line of senhabd.dat carries; nullopt when the line is not one the writer
// makes (empty, too short or with a character outside the scheme). A last character that is
// no length marker gives the empty password.
std::optional<QString> DecodificaSenhaBD(const QString& sLinha);

// The line senhabd.dat holds for a password of 1 to 40 printable ASCII characters (no blank);
// nullopt for any other password. The filler differs at every call.
std::optional<QString> CodificaSenhaBD(const QString& sSenha);

// Writes senhabd.dat of the update folder for the password: a new file readable by its owner only,
// one rewritten keeping its owner, group and mode (others' rights taken away), never written in
// place (SubstituiArquivo). False, with the reason in sErro, when the password is outside the
// scheme or the file cannot be written; true with the routine's notice in sErro (empty unless the
// folder did not confirm the file on the disk).
bool GravaSenhaBD(const QString& sDirAtualizacao, const QString& sSenha, QString& sErro);

// Default database password: the setting "BancoDados/SenhaPadrao" of the program's settings,
// "fortalhuvid" when it is not set.
QString SenhaBancoPadrao();
QString SenhaBancoPadrao(const QSettings& Configuracao);
