// Per-user presentation settings: the layouts of grid table views in GER_GRID_USUARIO (the row
// form the grid component keeps too), and the publishing of a saved query of a form
// (GER_DEFAULT) to the colleagues ticked in a list.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "app/Aplicacao.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "modules/geral/GeralServer.h"
#include "ui/CheckListBox.h"
#include "ui/cxDBGridZEP.h"

namespace {

// Identifies one stored layout by user, unit, grid and counter. The delete and the select share
// it, so every statement that uses it must bind all four parameters, with the names in upper case
// as GravaPadraoGrid stores them.
const QString sCondicaoLayout = u" where USUARIO = :Usuario    and NOME_UNIT = :NomeUnit    and NOME_GRID = :NomeGrid"
                                "    and CONTADOR  = :CONTADOR"_qs;

// Starts a transaction when the caller has none open; the caller's otherwise. Finish commits or
// rolls back only the transaction it started (a rollback also when the work left it open).
class TTransacaoPropria
{
public:
  // Ownership is decided from the state before the transaction call in the body; asked afterwards,
  // a transaction opened here would look like the caller's.
  explicit TTransacaoPropria(TdmConexao& con) : conPv(con), bPvPropria(!con.EmTransacao())
  {
    conPv.TratarTransacao(u"I"_qs, !bPvPropria);
  }
  // Also runs while an exception unwinds, which is how failed work gets undone. The EmTransacao
  // test avoids a rollback when no transaction is open any more.
  ~TTransacaoPropria()
  {
    if (bPvPropria && conPv.EmTransacao())
      conPv.RollbackTransacao();
  }
  // Does nothing inside a caller's transaction: the work then stands or falls with the caller's
  // own commit. It has to be the last step, since leaving the scope without it rolls an own
  // transaction back.
  void Confirma()
  {
    if (bPvPropria)
      conPv.ComitaTransacao();
  }

private:
  TdmConexao& conPv;
  bool bPvPropria;
};

} // namespace

// Replaces by delete and insert instead of an update, so the first save of a layout and later ones
// take the same path.
void TdmFuncoesGeraisServer::GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView,
                                             int iLcPContador, const QString& sLcPDesConfiguracao)
{
  TSQLDataSet* sds = Sds(u"sdsAux"_qs);
  // The description is stored in upper case, and a blank one gets the default title.
  const QString sDescricao =
      sLcPDesConfiguracao.trimmed().isEmpty() ? u"CONFIGURAÇÃO PADRÃO"_qs : sLcPDesConfiguracao.toUpper();
  QVariantMap v{{u"Usuario"_qs, pUsuario},
                {u"NomeUnit"_qs, pUnit.toUpper()},
                {u"NomeGrid"_qs, pView->Name().toUpper()},
                {u"CONTADOR"_qs, iLcPContador}};
  try {
    // The old layout goes and the new one comes in one transaction: a failed insert leaves the
    // stored layout in place.
    TTransacaoPropria transacao(*pPvConexao);
    ExecutaComando(sds, u" delete from GER_GRID_USUARIO  "_qs + sCondicaoLayout, v);
    // Layout and description join the map only now, because the delete above names just the four
    // key parameters.
    v.insert(u"Configuracao"_qs, pView->ArmazenaLayout());
    v.insert(u"DESCONF"_qs, sDescricao);
    ExecutaComando(
        sds,
        u" insert into GER_GRID_USUARIO   (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR,"
        " DES_CONFIGURACAO)  values   (:Usuario, :NomeUnit, :NomeGrid, :Configuracao, :CONTADOR, :DESCONF) "_qs,
        v);
    transacao.Confirma();
  } catch (...) {
    // The transaction object lives inside the try block, so an own transaction has already been
    // rolled back when this handler starts.
    sds->Close();
    throw;
  }
  sds->Close();
}

void TdmFuncoesGeraisServer::RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView,
                                                int pContador)
{
  // Unit and grid names are put in upper case exactly as on saving, otherwise the row would not be
  // found. Without a stored row the view keeps the layout it has.
  const std::optional<QVariantList> linha =
      PrimeiraLinha(Sds(u"sdsAux"_qs), u"select CONFIGURACAO   from GER_GRID_USUARIO "_qs + sCondicaoLayout,
                    {{u"Usuario"_qs, pUsuario},
                     {u"NomeUnit"_qs, pUnit.toUpper()},
                     {u"NomeGrid"_qs, pView->Name().toUpper()},
                     {u"CONTADOR"_qs, pContador}});
  if (linha)
    TcxDBGridZEP::RestauraLayoutView(pView, linha->at(0).toByteArray());
}

// Copies one saved query of the current user to every ticked login, all in one transaction: a
// failure for one recipient undoes the copies an own transaction made for the others. Standard
// exceptions become a false result without a message; a list with nothing ticked returns true.
bool TdmFuncoesGeraisServer::PlublicaConsultaCxGrid(TCheckListBox* LstUsuarios, const QString& pFormulario,
                                                    int PConsultaSalvar)
{
  const int iEmpresa = pPvAplicacao->Empresa();
  const int iRevenda = pPvAplicacao->Revenda();
  const int iUsuario = pPvAplicacao->Usuario();
  TSQLDataSet* sds = pPvGeralServer->Sds(u"sdsAux"_qs);
  TClientDataSet* cds = pPvGeralServer->Cds(u"cdsDefault"_qs);
  try {
    TTransacaoPropria transacao(*pPvConexao);
    for (int i = 0; i < LstUsuarios->Count(); ++i) {
      if (!LstUsuarios->Checked(i))
        continue;
      // A login that names no user gets no copy.
      const std::optional<QVariantList> destino =
          PrimeiraLinha(sds, u" select USUARIO    from GER_USUARIO GU   where LOGIN      = :LOGIN"_qs,
                        {{u"LOGIN"_qs, LstUsuarios->Item(i)}});
      if (!destino)
        continue;
      const int iDestino = destino->at(0).toInt();
      const QVariantMap vForm{{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"FORMULARIO"_qs, pFormulario}};
      QVariantMap v = vForm;
      // The map first carries the recipient, to find that user's highest counter, and is then
      // pointed at the current user to read the query being published.
      v.insert(u"USUARIO"_qs, iDestino);
      const std::optional<QVariantList> ultimo =
          PrimeiraLinha(sds,
                        u"  Select Max(Contador)    from GER_DEFAULT   where EMPRESA    = :EMPRESA"
                        "    and REVENDA    = :REVENDA    and USUARIO    = :USUARIO    and FORMULARIO = :FORMULARIO"_qs,
                        v);
      // Copies are added after the recipient's own queries: a highest counter of 3 gives 4. With
      // none stored, Max returns null, which reads as 0 and gives 1.
      const int iProximo = (ultimo ? ultimo->at(0).toInt() : 0) + 1;
      // Overwrites the recipient in the same map; from here on it addresses the source row.
      v.insert(u"USUARIO"_qs, iUsuario);
      v.insert(u"CONTADOR"_qs, PConsultaSalvar);
      const std::optional<QVariantList> consulta =
          PrimeiraLinha(sds,
                        u"  Select CONFIGURACAO, TITULO    from GER_DEFAULT   where EMPRESA    = :EMPRESA"
                        "    and REVENDA    = :REVENDA    and USUARIO    = :USUARIO    and FORMULARIO = :FORMULARIO"
                        "    and CONTADOR   = :CONTADOR"_qs,
                        v);
      const QString sConfiguracao = consulta ? consulta->at(0).toString() : QString();
      const QString sTitulo = consulta ? consulta->at(1).toString() : QString();

      cds->Close();
      const QVariantMap vParametros{{u"EMPRESA"_qs, iEmpresa},       {u"REVENDA"_qs, iRevenda},
                                    {u"FORMULARIO"_qs, pFormulario}, {u"USUARIO"_qs, iUsuario},
                                    {u"CONTADOR"_qs, iProximo},      {u"CONTADOR1"_qs, 0}};
      for (auto it = vParametros.constBegin(); it != vParametros.constEnd(); ++it) {
        // A parameter is created only when the data set lacks it, so the following recipients
        // reuse those of the first. The form name is text, the rest integers.
        TParam* p = cds->Params().FindParam(it.key());
        if (!p)
          p = &cds->Params().CreateParam(it.key() == u"FORMULARIO" ? ftString : ftInteger, it.key());
        p->SetValue(it.value());
      }
      cds->Open();
      cds->Append();
      cds->FieldByName(u"EMPRESA"_qs)->SetValue(iEmpresa);
      cds->FieldByName(u"REVENDA"_qs)->SetValue(iRevenda);
      cds->FieldByName(u"FORMULARIO"_qs)->SetValue(pFormulario);
      cds->FieldByName(u"USUARIO"_qs)->SetValue(iDestino);
      cds->FieldByName(u"CONTADOR"_qs)->SetValue(iProximo);
      cds->FieldByName(u"CONFIGURACAO"_qs)->SetValue(sConfiguracao);
      cds->FieldByName(u"TITULO"_qs)->SetValue(sTitulo);
      cds->Post();
      // The post writes the row at once; a row it could not write stays in the change log.
      if (cds->ChangeCount() > 0)
        throw EDatabaseError(u"A consulta não foi gravada para o usuário %1."_qs.arg(iDestino));
      cds->Close();
    }
    // Reached only after all recipients are done, so there is no commit halfway through the list.
    transacao.Confirma();
    return true;
  } catch (const std::exception&) {
    sds->Close();
    // Drops a row still waiting in the change log, so that the shared data set is not left with a
    // pending copy.
    if (cds->Active())
      cds->CancelUpdates();
    cds->Close();
    return false;
  }
}

// ---------------------------------------------------------------- client forwarders

void TFuncoesGeraisLayoutsGrade::GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView,
                                                 int iLcPContador, const QString& sLcPDesConfiguracao)
{
  // The view itself is handed over, not a copy of its layout: the server half reads its name and
  // layout directly, so it has to exist for the whole call.
  pPvServidor->GravaPadraoGrid(pUsuario, pUnit, pView, iLcPContador, sLcPDesConfiguracao);
}

void TFuncoesGeraisLayoutsGrade::RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView,
                                                    int pContador)
{
  pPvServidor->RestauraPadraoGrid(pUsuario, pUnit, pView, pContador);
}

bool TFuncoesGeraisLayoutsGrade::PlublicaConsultaCxGrid(TCheckListBox* LstUsuarios, const QString& pFormulario,
                                                        int PConsultaSalvar)
{
  return pPvServidor->PlublicaConsultaCxGrid(LstUsuarios, pFormulario, PConsultaSalvar);
}
