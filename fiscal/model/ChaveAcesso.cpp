#include "fiscal/model/ChaveAcesso.h"

#include "app/Texto.h"
#include "fiscal/model/NotaFiscalEletronica.h"

#include <algorithm>
#include <cmath>

namespace {
// Delphi's empty date (0) is 30 December 1899: a null date-time stands for it.
QDate DataOuZero(const QDateTime& dhValor) { return dhValor.isNull() ? QDate(1899, 12, 30) : dhValor.date(); }

// Integer with at least nDigitos digits, zero-filled.
QString Digitos(qint64 nValor, int nDigitos)
{
  return QStringLiteral("%1").arg(nValor, nDigitos, 10, QLatin1Char('0'));
}

// A number rounded to an integer, zero-filled to nDigitos digits.
QString DigitosDe(double dValor, int nDigitos)
{
  return QString::number(std::round(dValor), 'f', 0).rightJustified(nDigitos, QLatin1Char('0'));
}

// Shortest decimal text of a number, as the program has always printed it.
QString TextoNumero(double dValor)
{
  if (std::trunc(dValor) == dValor && std::fabs(dValor) < 1e15)
    return QString::number(static_cast<qint64>(dValor));
  return QString::number(dValor, 'g', QLocale::FloatingPointShortest);
}

// Issuing-form digit of the key.
char CodigoFormaEmissao(TFormaEmissao tpEmis)
{
  switch (tpEmis) {
  case feNormal: return '1';
  case feContingenciaOFF: return '2';
  case feContingenciaSCAN: return '3';
  case feDPEC: return '4';
  case feSVCAN: return '6';
  case feSVCRS: return '7';
  case feContingenciaNFCE: return '9';
  case feContingenciaFSDA: return '5';
  }
  return '1';
}
} // namespace

bool CalculaDigitoModulo11(const QString& Value, int Limite, bool ResultadoResto, QString& Digito)
{
  const int nDigito = DigitoModulo11(Value, Limite, ResultadoResto);
  Digito = nDigito < 0 ? QString() : QString::number(nDigito);
  return nDigito >= 0;
}

bool TNotaFiscalEletronica::GeraChave()
{
  if (!FChaveDeAcesso.isEmpty())
    return true;

  const TIde* ide = Identificacao();
  QString sChave;
  sChave.reserve(44);
  sChave += Digitos(ide->cUF(), 2);
  sChave += DataOuZero(ide->dhEmi()).toString(QStringLiteral("yyMM"));
  sChave += Emitente()->CNPJ();
  sChave += ide->modNF();
  sChave += Digitos(ide->serie(), 3);
  sChave += DigitosDe(ide->nNF(), 9);
  if (FVersao == tv110)
    sChave += DigitosDe(ide->cNF(), 9);
  else {
    sChave += QLatin1Char(CodigoFormaEmissao(ide->tpEmis()));
    bool bOk = false;
    const double dCodigo = TextoNumero(ide->cNF()).right(8).toDouble(&bOk);
    if (!bOk)
      return false;
    sChave += DigitosDe(dCodigo, 8);
  }

  // Letters count only in the root and branch of the issuer's CNPJ, its first twelve characters
  // (an alphanumeric CNPJ; its two check digits are digits); anywhere else no key is made.
  const qsizetype iFimLetras = 6 + std::min<qsizetype>(Emitente()->CNPJ().size(), 12);
  for (qsizetype i = 0; i < sChave.size(); ++i)
    if ((i < 6 || i >= iFimLetras) && (sChave.at(i) < QLatin1Char('0') || sChave.at(i) > QLatin1Char('9')))
      return false;
  QString sDigito;
  if (!CalculaDigitoModulo11(sChave, 9, false, sDigito))
    return false;
  Identificacao()->SetcDV(sDigito.toInt());
  FChaveDeAcesso = sChave + QString::number(Identificacao()->cDV());
  return true;
}

QString TNotaFiscalEletronica::ChaveDeAcesso()
{
  if (FChaveDeAcesso.isEmpty())
    GeraChave();
  return FChaveDeAcesso;
}

QString TNotaFiscalEletronica::DadosAdicionais() const
{
  const TTotalICMS* total = TotalICMS();
  QString sTexto;
  sTexto.reserve(36);
  sTexto += Digitos(Identificacao()->cUF(), 2);
  sTexto += QLatin1Char('2');
  sTexto += Emitente()->CNPJ();
  QString sValor = QString::number(total->vNF(), 'f', 2);
  sValor.remove(QLatin1Char('.'));
  sTexto += sValor.rightJustified(14, QLatin1Char('0'));
  sTexto += QLatin1Char(total->vICMS() > 0 ? '1' : '2');
  sTexto += QLatin1Char(total->vST() > 0 ? '1' : '2');
  sTexto += DataOuZero(Identificacao()->dhEmi()).toString(QStringLiteral("dd"));

  QString sDigito;
  return CalculaDigitoModulo11(sTexto, 9, false, sDigito) ? sTexto + sDigito : QString();
}
