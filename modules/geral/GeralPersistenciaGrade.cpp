// Grid column layouts and interface skins of the general module. Form and grid names travel
// as bound values; a save replaces the layout in one transaction.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralPersistencia.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "ui/DBGridZEP.h"
#include "ui/ModeloDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

using namespace GeralPersistencia;

namespace {

// The columns of a grid: a TDBGridZEP through its own operations, any other table over a
// dataset model through its header and model.
class TColunas
{
public:
  // z stays null for a table that is not a TDBGridZEP, and m for a table whose model is not a
  // TModeloDataSet. In the second case Quantidade() gives 0, so loops bounded by it never reach
  // the methods that dereference m.
  explicit TColunas(QTableView* t) : t(t), z(qobject_cast<TDBGridZEP*>(t)), m(qobject_cast<TModeloDataSet*>(t->model()))
  {}
  int Quantidade() const { return m ? m->columnCount() : 0; }
  // c is the model's column number, not its place on screen, and must be below Quantidade(), since
  // m is used here without a test.
  QString Campo(int c) const { return z ? z->CampoColuna(c) : m->Colunas()[size_t(c)].sCampo; }
  QString Titulo(int c) const { return m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); }
  void SetTitulo(int c, const QString& s) { m->SetTituloColuna(c, s); }
  int Largura(int c) const { return t->columnWidth(c); }
  void SetLargura(int c, int i) { t->setColumnWidth(c, i); }
  // Turns a place on screen into the model's column number, the opposite direction of Move.
  int NaPosicao(int p) const { return z ? z->ColunaNaPosicao(p) : t->horizontalHeader()->logicalIndex(p); }
  void Move(int c, int p)
  {
    // moveSection works on visual positions at both ends, so the column number is translated to
    // its current position before the move.
    if (z)
      z->MoveColuna(c, p);
    else
      t->horizontalHeader()->moveSection(t->horizontalHeader()->visualIndex(c), p);
  }
  TDBGridZEP* Zep() const { return z; }

private:
  // Borrowed pointers: the grid and its model must outlive this object, and a model set on the
  // table later is not noticed.
  QTableView* t;
  TDBGridZEP* z;
  TModeloDataSet* m;
};

// Taken out of column titles by SalvaGrid, so the marker does not become part of the stored title.
const QString sMarcaOrdem = QStringLiteral("[*]");

// The application clock of the error notice; the local clock when the database does not answer.
QDateTime Relogio(TdmConexao& con)
{
  try {
    return con.DataHora(false, true);
  } catch (const std::exception&) {
    return QDateTime::currentDateTime();
  }
}

// Shared by SalvaGrid and RemoveGrid, which also hand the text to the error notice. The values
// must be bound as user, unit, grid, with the two names in upper case as the insert stores them.
const QString sApagaLayout =
    QStringLiteral("DELETE FROM GER_USUARIO_GRID WHERE USUARIO = :P1 AND NOME_UNIT = :P2 AND NOME_GRID = :P3");

} // namespace

// ---------------------------------------------------------------- layouts

void TGeralPersistenciaUsuario::LeGrid(const QString& NomeUnit, QTableView* XGrid)
{
  const QString sUnit = NomeUnit.toUpper();
  // One read fetches the rows of every grid of the unit, so further grids of the same unit are
  // served from memory. Another unit name, or the reset done by SalvaGrid and RemoveGrid, forces a
  // new read.
  if (!cdsPvLeGrid || sPvNomeUnitAnt != sUnit) {
    cdsPvLeGrid.reset();
    auto cds = std::make_unique<TClientDataSet>();
    try {
      cds->SetData(Consulta(*pPvConexao,
                            QStringLiteral("select NOME_CAMPO, NOME_GRID, TITULO_CAMPO, LARGURA, POSICAO, FIXO "
                                           "from GER_USUARIO_GRID where USUARIO = :P1 and NOME_UNIT = :P2"),
                            {pPvAplicacao->Usuario(), sUnit}));
    } catch (const EDatabaseError& e) {
      // The error is kept as the statement API keeps it; the grid stays as designed and the
      // next read tries again.
      pPvConexao->SetMensagemErro(e.Mensagem());
      return;
    }
    // The cache and its unit name are set together and only after the query worked; after a
    // failure cdsPvLeGrid is empty, which is what makes the next call query again.
    cdsPvLeGrid = std::move(cds);
    sPvNomeUnitAnt = sUnit;
  }
  TColunas colunas(XGrid);
  const QString sGrade = XGrid->objectName().toUpper();
  TClientDataSet& cds = *cdsPvLeGrid;
  const int iNomeGrid = cds.FieldByName(QStringLiteral("NOME_GRID"))->Index();
  const int iCampo = cds.FieldByName(QStringLiteral("NOME_CAMPO"))->Index();
  const int iTitulo = cds.FieldByName(QStringLiteral("TITULO_CAMPO"))->Index();
  const int iLargura = cds.FieldByName(QStringLiteral("LARGURA"))->Index();
  const int iPosicao = cds.FieldByName(QStringLiteral("POSICAO"))->Index();
  const int iFixo = cds.FieldByName(QStringLiteral("FIXO"))->Index();
  int nFixas = 0;
  for (int r = 0; r < cds.RecordCount(); ++r) {
    if (cds.Valor(r, iNomeGrid).toString().trimmed().toUpper() != sGrade)
      continue;
    const QString sCampo = cds.Valor(r, iCampo).toString();
    const QString sTitulo = cds.Valor(r, iTitulo).toString();
    for (int c = 0; c < colunas.Quantidade(); ++c) {
      // Only the grid's own field name is raised to upper case; the stored one already is, because
      // SalvaGrid writes it that way. A stored field the grid no longer has matches nothing.
      if (colunas.Campo(c).toUpper() != sCampo)
        continue;
      // A blank stored title keeps the designed one. In GRIDDEMANDA the columns whose field
      // contains DEMANDA_ also keep their present title, whatever was stored.
      if (!sTitulo.trimmed().isEmpty() &&
          !(sGrade.trimmed() == QLatin1String("GRIDDEMANDA") && sCampo.contains(QLatin1String("DEMANDA_"))))
        colunas.SetTitulo(c, sTitulo);
      if (cds.Valor(r, iLargura).isValid())
        colunas.SetLargura(c, cds.Valor(r, iLargura).toInt());
      // A null position, or one past the last column because the grid now has fewer, leaves the
      // column where it is.
      const QVariant vPosicao = cds.Valor(r, iPosicao);
      if (vPosicao.isValid() && vPosicao.toInt() < colunas.Quantidade())
        colunas.Move(c, vPosicao.toInt());
    }
    if (cds.Valor(r, iFixo).toString() == QLatin1String("S"))
      ++nFixas;
  }
  // FixedCols is one more than the number of columns marked "S": two marked rows give 3, and
  // SalvaGrid turns 3 back into two marks. Without marked rows the grid's own setting stays.
  if (nFixas > 0 && colunas.Zep())
    colunas.Zep()->SetFixedCols(nFixas + 1);
}

void TGeralPersistenciaUsuario::SalvaGrid(const QString& NomeUnit, QTableView* XGrid)
{
  // Dropped before the blank name test, so even a call that saves nothing makes the next LeGrid
  // read the database again.
  cdsPvLeGrid.reset();
  if (NomeUnit.trimmed().isEmpty())
    return;
  TColunas colunas(XGrid);
  // With 1, the test iFixas >= p + 2 fails from position 0 on, so a table that is not a TDBGridZEP
  // stores "N" for all its columns.
  const int iFixas = colunas.Zep() ? colunas.Zep()->FixedCols() : 1;
  const QString sUnit = NomeUnit.toUpper();
  const QString sGrade = XGrid->objectName().toUpper();
  try {
    // Delete and inserts belong together: an exception on the way destroys this object
    // unconfirmed, and a transaction it opened itself is rolled back, which brings the deleted
    // rows back.
    TTransacao transacao(*pPvConexao);
    cdsPvLeGrid.reset();
    try {
      Executa(*pPvConexao, sApagaLayout, {pPvAplicacao->Usuario(), sUnit, sGrade});
    } catch (const std::exception& e) {
      // The failed delete is reported here, then rethrown so that no insert runs; the outer catch
      // ends the save. A failed insert reaches that catch without a notice.
      Modulo().MensagemErro(Modulo().objectName(), QStringLiteral("Erro ao apagar configuração da grade."),
                            sApagaLayout, QString::fromUtf8(e.what()), pPvAplicacao->Usuario(), pPvAplicacao->Empresa(),
                            pPvAplicacao->Revenda(), Relogio(*pPvConexao));
      throw;
    }
    // Walks the places on screen from left to right, so p is the POSICAO to store and c the column
    // found there. With FixedCols 3, positions 0 and 1 get "S" and position 2 gets "N".
    for (int p = 0; p < colunas.Quantidade(); ++p) {
      const int c = colunas.NaPosicao(p);
      Executa(*pPvConexao,
              QStringLiteral("INSERT INTO GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                             "LARGURA, FIXO, TITULO_CAMPO) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
              {pPvAplicacao->Usuario(), sUnit, sGrade, colunas.Campo(c).toUpper(), p, colunas.Largura(c),
               iFixas >= p + 2 ? QStringLiteral("S") : QStringLiteral("N"),
               QString(colunas.Titulo(c)).remove(sMarcaOrdem)});
    }
    transacao.Confirma();
  } catch (const std::exception&) {
    // The previous layout stays; the screen goes on.
  }
}

void TGeralPersistenciaUsuario::RemoveGrid(const QString& NomeUnit, QTableView* XGrid)
{
  // The next LeGrid must not apply the rows deleted below. The grid on screen keeps its present
  // look, as only stored rows are touched.
  cdsPvLeGrid.reset();
  try {
    Executa(*pPvConexao, sApagaLayout, {pPvAplicacao->Usuario(), NomeUnit.toUpper(), XGrid->objectName().toUpper()});
  } catch (const std::exception& e) {
    Modulo().MensagemErro(Modulo().objectName(), QStringLiteral("Erro ao apagar configuração da grade."), sApagaLayout,
                          QString::fromUtf8(e.what()), pPvAplicacao->Usuario(), pPvAplicacao->Empresa(),
                          pPvAplicacao->Revenda(), Relogio(*pPvConexao));
  }
}

// ---------------------------------------------------------------- skins

void TGeralPersistenciaUsuario::VerificaSkin()
{
  // The list is refilled before the user's skin is looked up, because TrocaSkin searches it for
  // the resource that belongs to the name.
  sPvSkinList.clear();
  Skins->AssignSkins(sPvSkinList);
  const QString sSkin = pPvConexao->ExecutaSQLString(QStringLiteral("select SKIN from GER_USUARIO where USUARIO = ") +
                                                     QString::number(pPvAplicacao->Usuario()));
  if (!sSkin.isEmpty()) {
    sPvSkinNome = QStringLiteral("UserSkin");
    TrocaSkin(sSkin);
  } else {
    // Both fields are set before AplicaSkin, which reads them to decide between the skin's sheet
    // and an empty one.
    sPvSkinNome.clear();
    bPvUsaSkins = false;
    AplicaSkin();
  }
}

void TGeralPersistenciaUsuario::TrocaSkin(const QString& pSkin)
{
  // This name stands for no skin: it is not searched in the list, and the application goes back to
  // an empty style sheet.
  if (pSkin == QString::fromUtf8("Padrão")) {
    bPvUsaSkins = false;
    sPvSkinNome.clear();
    AplicaSkin();
    return;
  }
  sPvSkinNome = QStringLiteral("UserSkin");
  for (const QString& sEntrada : sPvSkinList) {
    // Entries have the form name=resource. For one without "=", i is -1: left(-1) gives the whole
    // entry and mid(0) does too, so the entry serves as both name and resource.
    const qsizetype i = sEntrada.indexOf(QLatin1Char('='));
    if (sEntrada.left(i) == pSkin) {
      CarregaSkinRecurso(pSkin, sEntrada.mid(i + 1));
      break;
    }
  }
  bPvUsaSkins = true;
  AplicaSkin();
}

void TGeralPersistenciaUsuario::CarregaSkinRecurso(const QString& sSkin, const QString& sRecurso)
{
  if (sSkin.isEmpty() || sRecurso.isEmpty())
    return;
  try {
    const QByteArray dados = Skins->Recurso(sRecurso, QStringLiteral("DXSKINS"));
    // Blank data is thrown into the catch below, so it gives the same message as a resource that
    // cannot be read, and sPvFolhaSkin is not overwritten with nothing.
    if (dados.trimmed().isEmpty())
      throw std::runtime_error("empty skin data");
    // Only stored here; the look changes when TrocaSkin goes on to call AplicaSkin.
    sPvFolhaSkin = QString::fromUtf8(dados);
  } catch (const std::exception& e) {
    MensagemDlg(QStringLiteral("Error loading skin ") + sSkin + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                mtCustom, mbOK);
  }
}

void TGeralPersistenciaUsuario::AplicaSkin()
{
  // The cast fails without a widget application, and then nothing is done. Setting an empty string
  // removes a style sheet set earlier.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    app->setStyleSheet(bPvUsaSkins && sPvSkinNome == QLatin1String("UserSkin") ? sPvFolhaSkin : QString());
}
