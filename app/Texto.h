#pragma once
// Text routines of the shared helpers: fields of delimited texts, fixed-width fill and
// alignment, masks, cleaning of search keys and fiscal texts, and the password checks.

#include "platform/Utilitarios.h"

#include <QByteArray>
#include <QString>

// Text probes answered by the utilities library, offered here under their usual names.
using Utilitarios::IsNumber;
using Utilitarios::NumStr;
using Utilitarios::RetiraStrings;

// The field separator of a composite key text, as the pickers and the SQL helpers join keys.
inline const QString SeparadorChave = QStringLiteral("<|>");

// ---- fields and fill -------------------------------------------------------------------

// The n-th field (from 1) of the text split at every separator; empty when there are fewer.
QString ExtraiCampo(const QString& sTexto, int iCampo, QChar cSeparador);
// The same rule; the name kept for callers that work on wide texts.
inline QString ExtraiCampoW(const QString& sTexto, int iCampo, QChar cSeparador)
{
  return ExtraiCampo(sTexto, iCampo, cSeparador);
}

// Fixed-width field: kind "A" blanks on the right, kind "N" zeros on the left; a text as long
// as the width or longer is cut to it. Another kind leaves a shorter text as it is.
QString CompletaCampo(const QString& sTexto, const QString& sTipo, int iTamanho);
// First iTamanho characters, filled up to the width on the left or on the right; a fill
// character of code 0 means the blank.
QString CompletaString(const QString& sTexto, int iTamanho, bool bEsquerda, QChar cPreenche);
// Kinds ">", "R" and "D" (any case) right-align with blanks; any other kind left-aligns.
QString FormataCampo(const QString& sTexto, int iTamanho, QChar cTipo);
// Fills a mask of "#" (left to right), "9" (right to left over blanks) or "0" (right to left,
// sign kept); any other mask comes back unchanged.
QString AplicaMascara(const QString& sTexto, const QString& sMascara);
// Trims, drops one leading and one trailing comma, trims again.
QString TiraVirgulasExtremas(const QString& sTexto);

// ---- cleaning and comparing ------------------------------------------------------------

QString TiraPontuacao(const QString& sTexto);
QString TiraEspacos(const QString& sTexto);
QString TiraEspacosDuplos(const QString& sTexto, bool bApara);
// Replaces every occurrence of sAntigo in sTexto by sNovo, left to right, without overlap.
void SubstituiTexto(const QString& sAntigo, const QString& sNovo, QString& sTexto);
// Occurrences of sParte, overlapping ones included; 0 for an empty part.
int ContaOcorrencias(const QString& sTexto, const QString& sParte);
// True exactly for the text "True" (stored check-box states).
bool EhVerdadeiro(const QString& sTexto);
// Upper case of a-z and of the accented Latin-1 lower-case letters.
QString MaiusculaAcentuada(const QString& sTexto);
// Search keys: accents dropped, letters, digits and .:;-\/[]()*,@_ kept, anything else a blank.
// The result has the length of the text.
QString NormalizaTexto(const QString& sTexto);
// Texts of the fiscal documents: repairs UTF-8 read as 8-bit, keeps letters, digits and the
// allowed punctuation (plus sExtras), replaces accented letters by plain ones and the rest by
// blanks; the ampersand stays only with bMantemEComercial (else "e"). Trimmed.
QString TrocaCaracteresEspeciais(const QString& sTexto, const QString& sExtras = QString(),
                                 bool bMantemEComercial = false);
QString TiraAcentos(const QString& sTexto);
bool MarcaFiatLeap(const QString& sMarca, bool bIncluiFiat);

// Plain substring search, no XML parsing. Content of the first element named sTag, or with
// bElementoInteiro its whole text from "<" to the closing ">"; retried with the prefix "ns2:";
// empty when the tag or its end is missing.
QString ExtraiTagXML(const QString& sXML, const QString& sTag, bool bElementoInteiro);

// ---- checks ----------------------------------------------------------------------------

// Modulo-11 check digit of a text of digits and upper-case letters, each character counting as
// its code minus 48 (the rule of the alphanumeric CNPJ, which leaves digits as they were):
// weights from 2 up to iLimite, cycling from the rightmost character; a remainder of 0 or 1
// gives 0, otherwise 11 minus the remainder (the remainder itself with bResto). -1 when the
// text holds any other character.
int DigitoModulo11(QStringView sValor, int iLimite, bool bResto);
// Check digits of a CNPJ (zeros added on the left up to 14): twelve digits or upper-case
// letters, then the two check digits.
bool ValidaCNPJ(const QString& sCNPJ);
// An NF-e or CT-e access key as the layouts write it: 44 digits, except that the issuer's CNPJ
// (characters 7 to 18) may hold upper-case letters. The check digit is not checked.
bool ChaveAcessoValida(QStringView sChave);
bool TemCaractereEspecial(const QString& sTexto);
bool TemDigito(const QString& sTexto);
bool TemMaiuscula(const QString& sTexto);
bool TemMinuscula(const QString& sTexto);
// 0 weak, 1 medium, 2 strong.
int ForcaSenha(const QString& sSenha);

// Trims the characters of code 32 and below at both ends (the suite's trim).
QString Apara(const QString& sTexto);

// Base64 of the bytes as the platform's encoder writes it: standard alphabet, "=" padding and a
// CR LF after every 76 characters.
QString Base64Mime(const QByteArray& b);
