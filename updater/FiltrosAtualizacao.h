#pragma once
// Typed or picked filters of the working form, read into values that the statements bind.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Transaction codes of an edit such as "'E01','E02'" or "E01, E02": split at ",", each code
// trimmed and unquoted (a doubled quote inside becomes one), empty pieces dropped.
QStringList ListaTransacoes(const QString& sTexto);

// Dealership numbers of a list such as "1,2, 3"; empty pieces dropped. nullopt when a piece is
// not a whole number.
std::optional<QList<int>> ListaRevendas(const QString& sTexto);

// Company and dealership of a text "company.dealership", as the picker writes it or the user
// types it ("1.123" is company 1, dealership 123; blanks around either number are allowed).
// nullopt for any other text: a part missing, not a whole number, or a second point.
struct TEmpresaRevenda
{
  int iEmpresa = 0;
  int iRevenda = 0;
};
std::optional<TEmpresaRevenda> EmpresaRevendaDigitada(const QString& sTexto);

// The CNPJ edit's text without ".", "/" and "-" (the empty mask gives blanks only).
QString LimpaMascaraCNPJ(const QString& sTexto);

// A CNPJ as the access keys hold it: 14 characters, the first twelve digits or upper-case
// letters (the alphanumeric CNPJ), the last two digits.
bool CNPJDaChave(const QString& sCNPJ);
// A CNPJ of 14 characters with its points, slash and hyphen: "12.ABC.345/01DE-35".
QString CNPJComMascara(const QString& sCNPJ);

// The CNPJ edit's text read as a filter: its 14 characters, all typed. Digits only: the number,
// as the numeric columns hold it (without its leading zeros). With letters among its first twelve
// characters: the alphanumeric CNPJ, upper case. Neither for the empty mask.
struct TCNPJFiltro
{
  std::optional<qint64> Numero;
  QString Alfanumerico;
};
// Raises std::invalid_argument for a text that is no CNPJ of either kind, a CNPJ typed in part
// ("45.731.089/0001-") among them.
TCNPJFiltro CNPJFiltro(const QString& sTexto);
