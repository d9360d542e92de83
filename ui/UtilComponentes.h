#pragma once
// Utility routines of the shared components: the month picker's calendar arithmetic, the painter
// of alternate grid rows and the components' flavour of the SQL dialect converter. The price
// substitution (db/SubstituiPreco.h) and NormalizaTexto (app/Texto.h) are the shared ones.

#include <QDateTime>
#include <QRgb>
#include <QStyledItemDelegate>

bool AnoBissexto(quint16 wAno);
// Days of month iMes (1 to 12) of year iAno.
int DiasNoMes(int iMes, int iAno);

// iMeses months later (earlier when negative), time of day kept. The day is cut to the length of
// the target month; going back, a day at the end of its month (30 or 31, or 28 or 29 in February)
// becomes the last day of the target month. An empty date stays empty.
QDateTime IncrementaMes(int iMeses, const QDateTime& dtData);
QDate IncrementaMes(int iMeses, const QDate& dData);
QDateTime IncrementaAno(int iAnos, const QDateTime& dtData);
QDate IncrementaAno(int iAnos, const QDate& dData);

// The year with four digits: years below 100 are 19xx above 49 and 20xx otherwise.
int AnoQuatroDigitos(const QDateTime& dtData);
int AnoQuatroDigitos(const QDate& dData);

// Occurrences of one character, case as written.
int QtdeCaractere(const QString& sTexto, QChar cCaractere);

// ConverteSQL as the record picker uses it (see db/ConverteSQL.h, TVarianteConversao::Componentes).
QString ConverteSQLComponentes(const QString& sSQL, const QString& sBancoDados, int iRevenda, bool bPermiteParametros);

// Background of the even records of a zebra grid: light blue (red 223, green 239, blue 255).
constexpr QRgb rgbLinhaZebrada = 0xFFDFEFFF;

// Fills the cell of an even record (record number = row + 1) that is not selected; returns
// whether it painted. Odd records and selected cells are left to the grid's own drawing.
bool PintaLinhaZebrada(QPainter* pPainter, const QStyleOptionViewItem& opcao, const QModelIndex& indice);

// Item delegate of grids whose Zebrar property is on: the zebra background, then the usual cell.
class TDelegateLinhaZebrada : public QStyledItemDelegate
{
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* pPainter, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
};
