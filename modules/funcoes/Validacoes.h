#pragma once
// Checks and formatters of data typed by users: the vehicle identification number (chassis),
// the postal code (CEP) against the state, the dealer number (DN) the makers give a
// dealership, the year-month text, CNPJ/CPF punctuation and a few character cleaners.
// Stateless: the rules that depend on the dealership's brand take it as an argument; the
// general-functions module passes the application's own.

#include <QString>

// 0 valid, 2 not 17 characters, 3 a forbidden character (punctuation, symbols or a blank).
// Brand types "Q" and "T" are not checked (0). No check digit is computed; letters of any
// case pass.
int ChassiValido(const QString& chassi, const QString& sTipoMarca);

// Whether the code (up to eight digits) lies in the ranges of the state: codes up to
// 1,000,000 are refused; "EX" (abroad) accepts any other code; an unknown state none.
bool ChecaCEP(int pfCep, const QString& pfEstado);
// The state's ranges as text ("01000-000 a 19999-999"); "" for "EX", "Intervalo não definido"
// for an unknown state.
QString FaixaCEPValidos(const QString& pfEstado);

// The problems of a dealer number for the brand (upper-cased), each as a line feed, its
// message and sMsg; empty when valid.
QString ProblemasNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN, const QString& sMarca,
                          const QString& sMsg);
// Whether ValidarNumeroDN shows its problems for the brand given and the dealership's brand.
bool ExibeProblemasNumeroDN(const QString& sMarca, const QString& sMarcaRevenda);
// The number without leading zeros and without a first digit 7 or 8. A number that is not an
// integer throws std::invalid_argument.
QString ExtraiDigito7DoNumeroDN(const QString& sPfNumeroDN);
// The trimmed number with "7" in front for "CHR_PARAMETROS", "8" for "LEAPMOTOR".
QString IncluiDigito7NoNumeroDN(const QString& sPfNumeroDN, const QString& sPfTabela);
// For the brands "JEEP", "CHRY", "LEAP" and "FIAT" and bFormata, zeros in front up to six
// characters; otherwise the number unchanged.
QString FormataNumeroDN(const QString& sPvNumeroDN, bool bFormata, const QString& sMarcaRevenda);

// ddd.ddd.ddd/dddd-dd (more than 11 characters, 15 digits) or ddd.ddd.ddd-dd; a text that
// already holds a point comes back unchanged, a blank text as "".
QString FormataCNPJCPF(const QString& sPfCNPJCPF);
// "" when valid (empty, or a "-" as fifth character), else the message of the right format.
QString ValidarFormatoAnoMes(const QString& sPfAnoMes);
// The brands whose dealer number is checked: "LEAP", "FIAT", "CHRY", "JEEP", "PEUG", "CITR", "QV".
bool ValidaMarca(const QString& sMarca);

// Leading zeros removed, the last character kept ("000" gives "0").
QString RetiraZeros(const QString& Codigo);
QString RetiraBarras(const QString& Codigo);
QString RetiraEspacos(const QString& Codigo);
QString RetiraPontos(const QString& Codigo);
QString Retiratraco(const QString& Codigo);
