/*
 * Builds the question about a change the database refused and works out its answer.
 * TrataErroReconciliacao fills a TDadosReconciliacao from the dataset and the error, hands it to
 * the installed service, and reads the action from Resultado. The filters, the selected action and
 * the typed texts are the state they share; rows are computed from it at each call, so a grid row
 * number holds only while the filters stay the same.
 */
#include "db/ReconcileError.h"

#include "db/ClientDataSet.h"
#include "db/OutraEstacao.h"

namespace {

// Also the mark that LinhasVisiveis and DisplayFieldValues compare with, so a change to how
// unassigned values are written must keep both sides on this constant.
const QString sNaoModificado = QStringLiteral("<Não Modificado>");

TServicoReconciliacao* pServicoReconciliacao = nullptr;

} // namespace

QString TextoTipoAlteracao(TUpdateKind e)
{
  switch (e) {
  case ukModify: return QStringLiteral("Alteração");
  case ukInsert: return QStringLiteral("Inclusão");
  case ukDelete: return QStringLiteral("Exclusão");
  }
  return QString();
}

QString TextoAcaoReconciliacao(TReconcileAction e)
{
  switch (e) {
  case raSkip: return QStringLiteral("Ignorar");
  case raAbort: return QStringLiteral("Abortar");
  case raMerge: return QStringLiteral("Unir");
  case raCorrect: return QStringLiteral("Corrigir");
  case raCancel: return QStringLiteral("Cancelar");
  case raRefresh: return QStringLiteral("Reler");
  }
  return QString();
}

QString TextoValorReconciliacao(const std::optional<QVariant>& v, TFieldType eTipo)
{
  // An empty optional means unassigned, while a null QVariant is a value and goes on. This test
  // comes before the type tests so that an unassigned binary field carries the mark the filters
  // look for.
  if (!v)
    return sNaoModificado;
  if (TipoBinario(eTipo))
    return QStringLiteral("(Binário)");
  if (eTipo == ftADT)
    return QStringLiteral("(ADT)");
  if (eTipo == ftArray)
    return QStringLiteral("(Array)");
  return ValorComoTexto(*v);
}

TDadosReconciliacao::TDadosReconciliacao(const TClientDataSet& DataSet, TUpdateKind UpdateKind,
                                         const EReconcileError& Error)
    : FUpdateKind(UpdateKind)
{
  const TAlteracao* pAlt = Error.pAlteracao;
  bool bConflitos = false;
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    const TField* f = DataSet.Fields(i);
    if (f->FieldKind() != fkData)
      continue;
    const size_t k = size_t(i);
    TFieldData d;
    d.sNome = f->DisplayLabel();
    // Fields that are not fkData are skipped, so a position in vPvCampos can differ from the
    // dataset's index; Resultado needs the latter.
    d.iCampo = i;
    std::optional<QVariant> vNovo, vAntigo, vAtual;
    if (pAlt) {
      // Without the assigned flag vNovo stays empty and the field shows as not modified, whatever
      // vNovos holds.
      if (k < pAlt->vNovos.size() && k < pAlt->vAtribuido.size() && pAlt->vAtribuido[k])
        vNovo = pAlt->vNovos[k];
      if (k < pAlt->vAntigos.size())
        vAntigo = pAlt->vAntigos[k];
    }
    // A current value is a conflict only where the database now differs from what was read.
    if (Error.pAtuais && k < Error.pAtuais->size()) {
      const QVariant& vBanco = (*Error.pAtuais)[k];
      // Read 10 and now 10, or null both times, is no conflict; read 10 and now 12 makes 12 the
      // conflicting value. When the value read is unknown, the current one counts as a conflict.
      const bool bIgual =
          vAntigo && vAntigo->isValid() == vBanco.isValid() && (!vBanco.isValid() || *vAntigo == vBanco);
      if (!bIgual)
        vAtual = vBanco;
    }
    // A delete leaves sNovo empty and an insert leaves sAntigo empty; the headers below give them
    // no such column.
    if (UpdateKind != ukDelete)
      d.sNovo = TextoValorReconciliacao(vNovo, f->DataType());
    d.sAtual = TextoValorReconciliacao(vAtual, f->DataType());
    if (UpdateKind != ukInsert)
      d.sAntigo = TextoValorReconciliacao(vAntigo, f->DataType());
    bConflitos = bConflitos || vAtual.has_value();
    vPvCampos.push_back(std::move(d));
  }

  // Each index is the list's size before its header is added, and the name column takes 0, which
  // frees 0 to mean absent. A modify with conflicts gets new 1, conflicting 2, original 3; without
  // conflicts the original is 2.
  lPvCabecalhos << QStringLiteral("Nome do Campo");
  if (UpdateKind == ukDelete) {
    FOldColIdx = int(lPvCabecalhos.size());
    lPvCabecalhos << QStringLiteral("Valor Original");
  } else {
    FNewColIdx = int(lPvCabecalhos.size());
    lPvCabecalhos << TextoTipoAlteracao(UpdateKind) + QStringLiteral(" Valor");
  }
  if (bConflitos) {
    FCurColIdx = int(lPvCabecalhos.size());
    lPvCabecalhos << QStringLiteral("Valor Conflitante");
  }
  if (UpdateKind == ukModify) {
    FOldColIdx = int(lPvCabecalhos.size());
    lPvCabecalhos << QStringLiteral("Valor Original");
  }

  sPvCaption = QStringLiteral("Problema na alteração - %1").arg(DataSet.Name());
  sPvTipo = TextoTipoAlteracao(UpdateKind);
  // A row another workstation holds reads as such.
  sPvMensagem = MensagemErroBanco(Error.sMensagem);
  if (!Error.sContexto.isEmpty())
    sPvMensagem += QLatin1Char('\n') + Error.sContexto;

  // With conflicts the grid opens showing only the conflicting fields; without them the filter
  // must stay off, or it would hide every row.
  ConflictsOnlyHabilitado = FCurColIdx != 0;
  ConflictsOnly = ConflictsOnlyHabilitado;
  ChangedOnlyHabilitado = FNewColIdx != 0;

  // The order matters: iAcaoSelecionada starts at 0, so raSkip is the initial choice. Refresh and
  // merge are offered only when there is a conflicting value.
  for (TReconcileAction e : {raSkip, raCancel, raCorrect})
    vPvAcoes.push_back({TextoAcaoReconciliacao(e), e});
  if (FCurColIdx != 0)
    for (TReconcileAction e : {raRefresh, raMerge})
      vPvAcoes.push_back({TextoAcaoReconciliacao(e), e});
}

std::vector<int> TDadosReconciliacao::LinhasVisiveis() const
{
  std::vector<int> v;
  for (size_t i = 0; i < vPvCampos.size(); ++i) {
    const TFieldData& d = vPvCampos[i];
    if (ConflictsOnly && d.sAtual == sNaoModificado)
      continue;
    // Both filters can apply at once. In a delete sNovo is empty, not the mark, so this one hides
    // nothing.
    if (ChangedOnly && d.sNovo == sNaoModificado)
      continue;
    v.push_back(int(i));
  }
  return v;
}

std::vector<QStringList> TDadosReconciliacao::DisplayFieldValues() const
{
  const qsizetype nColunas = lPvCabecalhos.size();
  std::vector<QStringList> vLinhas;
  vLinhas.push_back(lPvCabecalhos);
  // iAcaoSelecionada is used as an index without a check: whoever sets it must keep it within
  // Acoes().
  const TReconcileAction eAcao = vPvAcoes[size_t(iAcaoSelecionada)].eAcao;
  for (int i : LinhasVisiveis()) {
    const TFieldData& d = vPvCampos[size_t(i)];
    QStringList l;
    for (qsizetype c = 0; c < nColunas; ++c)
      l << QString();
    l[0] = d.sNome;
    // The cells preview the selected action. For original 10, new 15 and conflicting 12, skip
    // shows 15, 12, 10; merge shows 15, 12, 12; refresh shows the not-modified mark, 12, 12;
    // cancel shows the mark, 12, 10.
    if (FNewColIdx) {
      if (eAcao == raCorrect)
        l[FNewColIdx] = d.bEditado ? d.sEditado : d.sNovo;
      else if (eAcao == raCancel || eAcao == raRefresh)
        l[FNewColIdx] = sNaoModificado;
      else
        l[FNewColIdx] = d.sNovo;
    }
    if (FCurColIdx)
      l[FCurColIdx] = d.sAtual;
    if (FOldColIdx) {
      if ((eAcao == raMerge || eAcao == raRefresh) && d.sAtual != sNaoModificado)
        l[FOldColIdx] = d.sAtual;
      else
        l[FOldColIdx] = d.sAntigo;
    }
    vLinhas.push_back(l);
  }
  // Only the header came out. The placeholder row stands for no field, and IndiceDaLinha answers
  // -1 for it.
  if (vLinhas.size() == 1) {
    QStringList l;
    for (qsizetype c = 0; c < nColunas; ++c)
      l << QString();
    l[0] = QStringLiteral("<Nenhum Registro>");
    vLinhas.push_back(l);
  }
  return vLinhas;
}

int TDadosReconciliacao::IndiceDaLinha(int iLinha) const
{
  const std::vector<int> v = LinhasVisiveis();
  // Grid row 1 is v[0], since row 0 is the header; the header and rows past the end give -1.
  return (iLinha < 1 || size_t(iLinha) > v.size()) ? -1 : v[size_t(iLinha - 1)];
}

const TFieldData* TDadosReconciliacao::RegistroDaLinha(int iLinha) const
{
  const int i = IndiceDaLinha(iLinha);
  return i < 0 ? nullptr : &vPvCampos[size_t(i)];
}

void TDadosReconciliacao::UpdateDataSetEditText(int iColuna, int iLinha, const QString& sValor)
{
  const int i = IndiceDaLinha(iLinha);
  if (!FNewColIdx || iColuna != FNewColIdx || i < 0)
    return;
  // The text is kept whichever action is selected, but it is shown and returned only under
  // raCorrect; sNovo stays untouched.
  vPvCampos[size_t(i)].sEditado = sValor;
  vPvCampos[size_t(i)].bEditado = true;
}

TReconcileAction TDadosReconciliacao::Resultado(bool bConfirmado,
                                                std::vector<std::pair<int, QVariant>>* pCorrigidos) const
{
  if (!bConfirmado)
    return raAbort;
  const TReconcileAction eAcao = vPvAcoes[size_t(iAcaoSelecionada)].eAcao;
  // Goes through all the fields, so an edit counts even when a filter now hides its row. The value
  // goes out as typed text, not converted to the field's type, and is appended to what pCorrigidos
  // already holds.
  if (eAcao == raCorrect && pCorrigidos)
    for (const TFieldData& d : vPvCampos)
      if (d.bEditado)
        pCorrigidos->push_back({d.iCampo, d.sEditado});
  return eAcao;
}

TServicoReconciliacao* DefineServicoReconciliacao(TServicoReconciliacao* pServico)
{
  // The caller gets the previous service back and can reinstall it. As the pointer is not owned, a
  // service must be uninstalled before it is destroyed.
  return std::exchange(pServicoReconciliacao, pServico);
}

TReconcileAction TrataErroReconciliacao(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& Error,
                                        std::vector<std::pair<int, QVariant>>* pCorrigidos)
{
  TDadosReconciliacao dados(*DataSet, UpdateKind, Error);
  // With no service bOk is false and Resultado answers raAbort, leaving pCorrigidos as it was.
  const bool bOk = pServicoReconciliacao && pServicoReconciliacao->Mostra(dados);
  return dados.Resultado(bOk, pCorrigidos);
}
