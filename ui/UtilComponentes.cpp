/*
 * Calendar arithmetic, a character count, an SQL conversion with a fixed variant and the striping
 * of grid rows. The date steps all end in the QDate form of IncrementaMes: the QDateTime form
 * hands it the date part, and years go in as 12 months each. No state is kept between calls.
 */
#include "ui/UtilComponentes.h"

#include "db/ConverteSQL.h"

#include <QPainter>

bool AnoBissexto(quint16 wAno) { return wAno % 4 == 0 && (wAno % 100 != 0 || wAno % 400 == 0); }

int DiasNoMes(int iMes, int iAno)
{
  static constexpr int aDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 answers 0, which also keeps the index inside the table.
  if (iMes < 1 || iMes > 12)
    return 0;
  if (iMes == 2 && AnoBissexto(quint16(iAno)))
    return 29;
  return aDias[iMes - 1];
}

QDate IncrementaMes(int iMeses, const QDate& dData)
{
  if (!dData.isValid())
    return dData;
  const int iSinal = iMeses >= 0 ? 1 : -1;
  // Division truncates toward zero, so quotient and remainder carry the sign of iMeses and one
  // correction of 12 is enough: January 2024 less 2 months gives month -1, then November 2023.
  int iAno = dData.year() + iMeses / 12;
  int iMes = dData.month() + iMeses % 12;
  if (iMes < 1 || iMes > 12) {
    iAno += iSinal;
    iMes -= 12 * iSinal;
  }
  const int iDiasDoMes = DiasNoMes(iMes, iAno);
  int iDia = qMin(dData.day(), iDiasDoMes);
  // Only going back does a month-end day stick: 30 April less one month is 31 March, while 30
  // April plus one is 30 May.
  if (iSinal < 0) {
    const bool bFevereiro = dData.month() == 2;
    if ((!bFevereiro && (iDia == 30 || iDia == 31)) || (bFevereiro && (iDia == 28 || iDia == 29)))
      iDia = iDiasDoMes;
  }
  return QDate(iAno, iMes, iDia);
}

QDateTime IncrementaMes(int iMeses, const QDateTime& dtData)
{
  if (!dtData.isValid())
    return dtData;
  QDateTime dtResultado = dtData;
  dtResultado.setDate(IncrementaMes(iMeses, dtData.date()));
  return dtResultado;
}

QDate IncrementaAno(int iAnos, const QDate& dData) { return IncrementaMes(12 * iAnos, dData); }

QDateTime IncrementaAno(int iAnos, const QDateTime& dtData) { return IncrementaMes(12 * iAnos, dtData); }

int AnoQuatroDigitos(const QDate& dData)
{
  const int iAno = dData.year();
  if (iAno >= 0 && iAno < 100)
    return iAno > 49 ? 1900 + iAno : 2000 + iAno;
  return iAno;
}

int AnoQuatroDigitos(const QDateTime& dtData) { return AnoQuatroDigitos(dtData.date()); }

int QtdeCaractere(const QString& sTexto, QChar cCaractere) { return int(sTexto.count(cCaractere)); }

QString ConverteSQLComponentes(const QString& sSQL, const QString& sBancoDados, int iRevenda, bool bPermiteParametros)
{
  return ConverteSQLVariante(sSQL, sBancoDados, iRevenda, bPermiteParametros, TVarianteConversao::Componentes);
}

bool PintaLinhaZebrada(QPainter* pPainter, const QStyleOptionViewItem& opcao, const QModelIndex& indice)
{
  const int iRegistro = indice.row() + 1;
  if (!indice.isValid() || iRegistro % 2 != 0 || opcao.state.testFlag(QStyle::State_Selected))
    return false;
  pPainter->fillRect(opcao.rect, QColor::fromRgb(rgbLinhaZebrada));
  return true;
}

void TDelegateLinhaZebrada::paint(QPainter* pPainter, const QStyleOptionViewItem& opcao,
                                  const QModelIndex& indice) const
{
  // The background goes first, or it would cover the cell's text.
  PintaLinhaZebrada(pPainter, opcao, indice);
  QStyledItemDelegate::paint(pPainter, opcao, indice);
}
