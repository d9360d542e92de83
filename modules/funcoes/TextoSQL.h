#pragma once
// SQL text and key helpers of the general-functions pair: date-time literals with the start or
// end of a day, the company/dealership filter of a list of pairs, composite keys whose fields
// travel joined by "<|>", a plain text replacement, a date read from an ISO-like text and the
// splitting of a ";" list. Stateless; the module pair offers them under the same names.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// How DateTimeToSQLDateTime treats the time of day: unchanged, plus 00:00:00, or plus 23:59:59
// (the two day options are meant for values without time).
enum TDateOpc { doNone, doBeginDay, doEndDay };

// The date-time as an SQL literal of the database kind, moved by the option.
QString DateTimeToSQLDateTime(const QString& sBancoDados, const QDateTime& ADateTime, TDateOpc AOpc);

// Filter over a list of company.dealership pairs separated by sSeparador (one character):
// option 0 "(E = c and R = r)" per pair joined by " or "; option 1 "E in (c1,c2...)"; any other
// option the bare list of companies. An empty list gives an empty text (" in ()" with option 1).
// Companies and dealerships must be numbers (std::invalid_argument otherwise).
QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                          int Opcao, const QString& Separador);

// Splits a list of records into composite keys, each with its fields joined by "<|>".
// With aspasSimples the records are written 'a,b','c,d'; single quotes are removed.
QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                              const QString& SeparadorCampos);
// The inverse: records joined by separadorRegistros, fields by separadorCampos; entreAspas quotes
// each record.
QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                          const QString& separadorCampos);

// Every occurrence of Search (exact case, left to right, not overlapping) replaced by Replace.
QByteArray ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace);

// Date of a text laid out yyyy-mm-dd (any separators): a year that is no number becomes 1980,
// a month or day that is no number becomes 1. Throws std::invalid_argument for an impossible date.
QDate StrParaData(const QString& pTexto);

// The pieces of a ";" list, untrimmed; an empty (or blank) text gives no piece.
void SeparaLista(const QString& sTexto, QStringList& lLista);
