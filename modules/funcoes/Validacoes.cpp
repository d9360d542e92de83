/*
 * Checks and formats identifiers typed by users, with the state's postal ranges held in one
 * constant table that both the check and its help text read through EstadoCEP. Checks answer with
 * a code, a flag or a message text and don't throw; ExtraiDigito7DoNumeroDN is the one function
 * that throws here. The dealer-number functions work on the brand or table name they are given,
 * and most compare it exactly, so the case of that argument matters.
 */
#include "modules/funcoes/Validacoes.h"

#include "app/Texto.h"

#include <stdexcept>

namespace {

// Characters a chassis may not hold.
const QString sCaracteresProibidosChassi =
    QStringLiteral("!#$%\"&\u00A8*()<>,.;:]}[{?/\u00B0\u00AA=\u00A7\u00B4^~+-_|`@ ");

// Both ends belong to the range. Prefixes are integers, so a leading zero is lost: 010 is written
// as 10.
struct TFaixaCEP
{
  int iInicio; // first three digits of the eight-digit code
  int iFim;
};

// pTexto is written by hand next to lFaixas, so a change to one needs the same change in the
// other. An initializer_list doesn't own its elements; they live as long as the table because the
// rows are initialized in place, so don't fill this type from a temporary list.
struct TEstadoCEP
{
  const char* pUF;
  std::initializer_list<TFaixaCEP> lFaixas;
  const char* pTexto;
};

// Ranges of CEP prefixes per state.
const TEstadoCEP aEstadosCEP[] = {
    {"AC", {{699, 699}}, "69900-000 a 69999-999"},
    {"AL", {{570, 579}}, "57000-000 a 57999-999"},
    {"AM", {{690, 692}, {694, 698}}, "69000-000 a 69299-999 e 69400-000 a 69899-999"},
    {"AP", {{689, 689}}, "68900-000 a 68999-999"},
    {"BA", {{400, 489}}, "40000-000 a 48999-999"},
    {"CE", {{600, 639}}, "60000-000 a 63999-999"},
    {"DF", {{700, 727}, {730, 736}}, "70000-000 a 72799-999 e 73000-000 a 73699-999"},
    {"ES", {{290, 299}}, "29000-000 a 29999-999"},
    {"GO", {{728, 729}, {737, 767}}, "72800-000 a 72999-999 e 73700-000 a 76799-999"},
    {"MA", {{650, 659}}, "65000-000 a 65999-999"},
    {"MG", {{300, 399}}, "30000-000 a 39999-999"},
    {"MS", {{790, 799}}, "79000-000 a 79999-999"},
    {"MT", {{780, 788}}, "78000-000 a 78899-999"},
    {"PA", {{660, 688}}, "66000-000 a 68899-999"},
    {"PB", {{580, 589}}, "58000-000 a 58999-999"},
    {"PE", {{500, 569}}, "50000-000 a 56999-999"},
    {"PI", {{640, 649}}, "64000-000 a 64999-999"},
    {"PR", {{800, 879}}, "80000-000 a 87999-999"},
    {"RJ", {{200, 289}}, "20000-000 a 28999-999"},
    {"RN", {{590, 599}}, "59000-000 a 59999-999"},
    {"RO", {{768, 769}}, "76800-000 a 76999-999"},
    {"RR", {{693, 693}}, "69300-000 a 69399-999"},
    {"RS", {{900, 999}}, "90000-000 a 99999-999"},
    {"SC", {{880, 899}}, "88000-000 a 89999-999"},
    {"SE", {{490, 499}}, "49000-000 a 49999-999"},
    {"SP", {{10, 199}}, "01000-000 a 19999-999"},
    {"TO", {{770, 779}}, "77000-000 a 77999-999"},
};

// The match is exact, so "sp" finds nothing. The pointer leads into the constant table and must
// not be deleted; an unknown state gives nullptr, which callers have to test.
const TEstadoCEP* EstadoCEP(const QString& sUF)
{
  for (const TEstadoCEP& e : aEstadosCEP)
    if (sUF == QLatin1String(e.pUF))
      return &e;
  return nullptr;
}

QString SemCaractere(const QString& Codigo, QChar c)
{
  QString s = Codigo;
  return s.remove(c);
}

} // namespace

int ChassiValido(const QString& chassi, const QString& sTipoMarca)
{
  // The exemption comes before the other tests, so these types pass with any length, even an empty
  // text.
  if (sTipoMarca == u"Q" || sTipoMarca == u"T")
    return 0;
  // Length is judged before content: 16 characters with a blank among them give 2, not 3.
  if (chassi.size() != 17)
    return 2;
  for (const QChar c : chassi)
    if (sCaracteresProibidosChassi.contains(c))
      return 3;
  return 0;
}

bool ChecaCEP(int pfCep, const QString& pfEstado)
{
  if (pfCep < 1 || pfCep <= 1000000)
    return false;
  // The lower limit above applies to "EX" as well; this answer must come before the lookup, since
  // the table has no such row.
  if (pfEstado == u"EX")
    return true;
  const TEstadoCEP* e = EstadoCEP(pfEstado);
  if (!e)
    return false;
  // Dropping the last five digits leaves the prefix: 72850000 gives 728, inside 728-729 of GO and
  // outside both ranges of DF. A code stored without its leading zero still works: 1310100 gives
  // 13, within 10-199 of SP.
  const int iPrefixo = pfCep / 100000;
  for (const TFaixaCEP& f : e->lFaixas)
    if (iPrefixo >= f.iInicio && iPrefixo <= f.iFim)
      return true;
  return false;
}

QString FaixaCEPValidos(const QString& pfEstado)
{
  if (pfEstado == u"EX")
    return QString();
  const TEstadoCEP* e = EstadoCEP(pfEstado);
  return e ? QString::fromLatin1(e->pTexto) : QStringLiteral("Intervalo não definido");
}

// The tests are independent and their messages add up. An empty number can therefore give two
// lines for one brand, the wrong first digit and the missing number.
QString ProblemasNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN, const QString& sMarca,
                          const QString& sMsg)
{
  const QString sMarcaMaiuscula = MaiusculaAcentuada(sMarca);
  QString sResultado;
  auto problema = [&](const QString& sMensagem) { sResultado += u'\n' + sMensagem + sMsg; };
  auto comecaCom = [&](QChar c) { return sNumeroDN.startsWith(c); };

  if (sMarcaMaiuscula == u"FIAT" && !comecaCom(u'9'))
    problema(QStringLiteral("    Código DN deve começar com dígito 9. "));
  if ((sMarcaMaiuscula == u"JEEP" || sMarcaMaiuscula == u"CHRY") && !comecaCom(u'7'))
    problema(QStringLiteral("    Código DN deve começar com dígito 7. "));
  if (sMarcaMaiuscula == u"LEAP" && !comecaCom(u'8'))
    problema(QStringLiteral("    Código DN deve começar com dígito 8. "));
  // The final letter is compared in its exact case. An empty number is left out here because the
  // next test reports it.
  for (const auto& [pMarca, cLetra] : {std::pair{u"PEUG", u'P'}, std::pair{u"CITR", u'C'}})
    if (sMarcaMaiuscula == QStringView(pMarca) && !sNumeroDN.isEmpty() && !sNumeroDN.endsWith(QChar(cLetra)))
      problema(QStringLiteral("    Código DN SINCOM deve terminar com a letra \"%1\". ").arg(QChar(cLetra)));
  if (sNumeroDN.isEmpty())
    problema(QStringLiteral("    Código DN "));
  if (sMarcaMaiuscula != u"LEAP" && sDigitoDN.isEmpty())
    problema(QStringLiteral("    Digito DN "));
  return sResultado;
}

bool ExibeProblemasNumeroDN(const QString& sMarca, const QString& sMarcaRevenda)
{
  // Only sMarca is upper-cased; sMarcaRevenda is compared as passed, and each argument is tested
  // against its own set of brands.
  const QString sMarcaMaiuscula = MaiusculaAcentuada(sMarca);
  return sMarcaMaiuscula == u"JEEP" || sMarcaMaiuscula == u"CHRY" || sMarcaMaiuscula == u"PEUG" ||
         sMarcaRevenda == u"LEAP" || sMarcaRevenda == u"FIAT";
}

QString ExtraiDigito7DoNumeroDN(const QString& sPfNumeroDN)
{
  QString sNumero = sPfNumeroDN.trimmed();
  if (sNumero.isEmpty())
    return sNumero;
  bool bNumero = false;
  const qlonglong iNumero = sNumero.toLongLong(&bNumero);
  if (!bNumero)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sPfNumeroDN).toStdString());
  // Going through the integer drops leading zeros, so the first digit tested is a significant one:
  // "0071234" becomes "71234" and then "1234". Only one digit is removed, and zeros behind it
  // stay: "700123" gives "00123".
  sNumero = QString::number(iNumero);
  if (sNumero.startsWith(u'7') || sNumero.startsWith(u'8'))
    sNumero.remove(0, 1);
  return sNumero;
}

// Puts back the digit that ExtraiDigito7DoNumeroDN takes off. It doesn't look at what is already
// there, so a second call adds a second digit.
QString IncluiDigito7NoNumeroDN(const QString& sPfNumeroDN, const QString& sPfTabela)
{
  const QString sNumero = sPfNumeroDN.trimmed();
  if (sPfTabela == u"CHR_PARAMETROS")
    return u'7' + sNumero;
  if (sPfTabela == u"LEAPMOTOR")
    return u'8' + sNumero;
  return sNumero;
}

QString FormataNumeroDN(const QString& sPvNumeroDN, bool bFormata, const QString& sMarcaRevenda)
{
  const bool bMarca =
      sMarcaRevenda == u"JEEP" || sMarcaRevenda == u"CHRY" || sMarcaRevenda == u"LEAP" || sMarcaRevenda == u"FIAT";
  // "1234" becomes "001234" and an empty number "000000"; six or more characters are never cut.
  if (bMarca && bFormata && sPvNumeroDN.size() < 6)
    return sPvNumeroDN.rightJustified(6, u'0');
  return sPvNumeroDN;
}

QString FormataCNPJCPF(const QString& sPfCNPJCPF)
{
  const QString s = sPfCNPJCPF.trimmed();
  if (s.isEmpty())
    return QString();
  // A point is taken as a sign that the text is already formatted, and it goes back untrimmed.
  if (s.contains(u'.'))
    return sPfCNPJCPF;
  if (s.size() > 11) {
    // Fourteen digits get one zero in front: "11222333000144" becomes "011.222.333/0001-44".
    // Anything beyond 15 characters is cut from the end.
    const QString d = s.rightJustified(15, u'0', true);
    return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'/' + d.mid(9, 4) + u'-' + d.mid(13, 2);
  }
  // Short numbers are filled up: "123456789" becomes "001.234.567-89". Neither check digits nor
  // the presence of digits alone is tested.
  const QString d = s.rightJustified(11, u'0');
  return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString ValidarFormatoAnoMes(const QString& sPfAnoMes)
{
  // The size test protects at(4). Only that position is looked at, so "2024-13" is accepted too.
  if (sPfAnoMes.isEmpty() || (sPfAnoMes.size() >= 5 && sPfAnoMes.at(4) == u'-'))
    return QString();
  return QStringLiteral("Formato inválido [") + sPfAnoMes + QStringLiteral("].\rO formato correto é AAAA-MM");
}

bool ValidaMarca(const QString& sMarca)
{
  // Unlike ProblemasNumeroDN, this compares without upper-casing, so a lower-case brand is
  // refused.
  for (const char16_t* pMarca : {u"LEAP", u"FIAT", u"CHRY", u"JEEP", u"PEUG", u"CITR", u"QV"})
    if (sMarca == QStringView(pMarca))
      return true;
  return false;
}

QString RetiraZeros(const QString& Codigo)
{
  qsizetype i = 0;
  // Stopping one short of the end keeps the last character and also keeps at(i) in range for an
  // empty text.
  while (i + 1 < Codigo.size() && Codigo.at(i) == u'0')
    ++i;
  return Codigo.mid(i);
}

// These cleaners remove every occurrence, inner ones included: "12/34/5" becomes "12345".
QString RetiraBarras(const QString& Codigo) { return SemCaractere(Codigo, u'/'); }
QString RetiraEspacos(const QString& Codigo) { return SemCaractere(Codigo, u' '); }
QString RetiraPontos(const QString& Codigo) { return SemCaractere(Codigo, u'.'); }
QString Retiratraco(const QString& Codigo) { return SemCaractere(Codigo, u'-'); }
