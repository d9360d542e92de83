// Access rights of the general module: menus and functions per user (client caches, server
// queries), transaction types per user or group, title changes by document type, the menu
// access log and the maintenance of groups and menus.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"

#include <algorithm>

namespace {

// Decides whether a user may open a menu, use a function, work with a transaction type or change a
// title, and guards the upkeep of groups and menus. The client half fetches a user's rights from
// the server half once, turns them into sets and answers from those until another user is asked
// about or the dataset is closed or empty. The key built here, such as "12;1;3" for menu 12 in
// company 1 and dealership 3, is what the per-dealership set stores and looks up. The server half
// answers from direct queries, except for one function check with its own cache. The maintenance
// handlers refuse a change by showing a message and throwing.
QString ChaveMenu(const QVariant& vMenu, const QVariant& vEmpresa, const QVariant& vRevenda)
{
  return QStringLiteral("%1;%2;%3").arg(vMenu.toInt()).arg(vEmpresa.toInt()).arg(vRevenda.toInt());
}

// Creates the GRUPO parameter when the dataset does not have it yet, so the callers can set it
// without checking first.
TParam& ParametroGrupo(TClientDataSet* cdsGrupoMenu)
{
  TParam* p = cdsGrupoMenu->Params().FindParam(QStringLiteral("GRUPO"));
  return p ? *p : cdsGrupoMenu->Params().CreateParam(ftInteger, QStringLiteral("GRUPO"));
}

// sComando must take the menu as :P1 and give its count in the first column; no row counts as 0.
int Contagem(TdmGeralServer& srv, const QString& sComando, int iMenu)
{
  const auto linha = srv.PrimeiraLinha(sComando, {iMenu});
  return linha ? linha->at(0).toInt() : 0;
}

// Title changes by document type: the functions that guard the title and another dealership's.
struct TDocumentoTitulo
{
  const char* sTipo;
  const char* sPagarReceber; // empty: any
  int iFuncaoTitulo;
  int iFuncaoOutra;
  const char* sTexto;
};
// AD is the one type with two rows, one per side; the others leave the side empty and match
// either. The function numbers are repeated in the two IN lists of PermiteAlterarPorTipoDocumento,
// and the types in its lTipos, so a new row must be added there as well.
constexpr TDocumentoTitulo Documentos[] = {
    {"CH", "", 1002, 996, "CHEQUE PRÉ-DATADO"},       {"AD", "R", 1003, 997, "ADIANTAMENTO (A RECEBER)"},
    {"AD", "P", 1004, 998, "ADIANTAMENTO (A PAGAR)"}, {"CR", "", 1005, 999, "CONTAS A RECEBER"},
    {"CP", "", 1006, 1000, "CONTAS A PAGAR"},         {"CT", "", 1007, 1001, "CARTÃO DE CRÉDITO"},
};

} // namespace

// ---- client caches -------------------------------------------------------------------------

void TGeralDireitos::AtualizaCacheMenu(bool bPorRevenda)
{
  // bPorRevenda only picks which dataset is checked and loaded. Both sets are rebuilt from it each
  // time, because they hold the same rights under different keys.
  const int iUsuario = pPvAplicacao->Usuario();
  TClientDataSet* cds = Cds(bPorRevenda ? QStringLiteral("cdsPermissaoMenuB") : QStringLiteral("cdsPermissaoMenuA"));
  TClientDataSet* outro = Cds(bPorRevenda ? QStringLiteral("cdsPermissaoMenuA") : QStringLiteral("cdsPermissaoMenuB"));
  const bool bIndiceCarregado = bPorRevenda ? !setPvMenusB.isEmpty() : !setPvMenusA.isEmpty();
  // An empty dataset does not count as a loaded cache, so for a user without any menu the load is
  // repeated on each call.
  if (cds->Active() && !cds->IsEmpty() && iPvUsuarioMenu == iUsuario && bIndiceCarregado)
    return;
  // The other cache of the same user saves a trip to the server.
  if (outro->Active() && iPvUsuarioMenu == iUsuario)
    cds->SetData(outro->Data());
  else
    cds->SetData(pPvServidor->PermissaoMenuA(iUsuario));
  // Set only once the data is in: if the fetch throws, the cache still counts as the previous
  // user's.
  iPvUsuarioMenu = iUsuario;
  setPvMenusA.clear();
  setPvMenusB.clear();
  TField* fMenu = cds->FieldByName(QStringLiteral("MENU"));
  TField* fEmpresa = cds->FieldByName(QStringLiteral("EMPRESA"));
  TField* fRevenda = cds->FieldByName(QStringLiteral("REVENDA"));
  for (int i = 0; i < cds->RecordCount(); ++i) {
    setPvMenusA.insert(cds->Valor(i, fMenu->Index()).toInt());
    setPvMenusB.insert(
        ChaveMenu(cds->Valor(i, fMenu->Index()), cds->Valor(i, fEmpresa->Index()), cds->Valor(i, fRevenda->Index())));
  }
}

// Group 0 and the menus that are always visible pass without a right of their own. The cache is
// refreshed first, since the application's user may have changed since the last call.
bool TGeralDireitos::PermissaoMenu(int TagMenu)
{
  AtualizaCacheMenu(false);
  return pPvAplicacao->GrupoUsu() == 0 || MenuSempreVisivel(TagMenu) || setPvMenusA.contains(TagMenu);
}

// Stricter than the one-argument form: a right to menu 12 in any dealership satisfies
// PermissaoMenu(12), but PermissaoMenu(12, 1, 3) needs the key "12;1;3" itself.
bool TGeralDireitos::PermissaoMenu(int TagMenu, int empresa, int revenda)
{
  AtualizaCacheMenu(true);
  return pPvAplicacao->GrupoUsu() == 0 || MenuSempreVisivel(TagMenu) ||
         setPvMenusB.contains(ChaveMenu(TagMenu, empresa, revenda));
}

// Holds the functions of one user at a time: asking about another replaces the set, so going back
// and forth between two users fetches on each change. An empty result is fetched again on every
// call.
void TGeralDireitos::AtualizaCacheFuncao(int iUsuario)
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsPermissaoFuncao"));
  if (cds->Active() && !cds->IsEmpty() && iPvUsuarioFuncao == iUsuario)
    return;
  cds->SetData(pPvServidor->PermissaoFuncaoA(iUsuario));
  iPvUsuarioFuncao = iUsuario;
  setPvFuncoes.clear();
  const int iCampo = cds->FieldByName(QStringLiteral("FUNCAO"))->Index();
  for (int i = 0; i < cds->RecordCount(); ++i)
    setPvFuncoes.insert(cds->Valor(i, iCampo).toInt());
}

// User 0 may use every function; for others the function must be in the set just refreshed for
// that user.
bool TGeralDireitos::PermissaoFuncao(int PUsuario, int PFuncao)
{
  AtualizaCacheFuncao(PUsuario);
  return PUsuario == 0 || setPvFuncoes.contains(PFuncao);
}

// ---- transaction types ---------------------------------------------------------------------

QString TGeralDireitos::TransacoesDoUsuario(int piUsuario)
{
  // The query returns a row only when the user or the user's group has a list. An empty result
  // therefore means that neither does, which the callers treat as no restriction.
  TClientDataSet* cds = nullptr;
  const QString sComando =
      QStringLiteral("select gu.TRANSACOES_EMITIR_NOTA TRANSACOES_USUARIO, gg.TRANSACOES_EMITIR_NOTA TRANSACOES_GRUPO "
                     "  from GER_USUARIO gu left join GER_GRUPO gg on gg.GRUPO = gu.GRUPO "
                     " where gu.USUARIO = %1 "
                     "   and (gu.TRANSACOES_EMITIR_NOTA is not null or gg.TRANSACOES_EMITIR_NOTA is not null)")
          .arg(piUsuario);
  if (!pPvConexao->RetornaDataset(cds, sComando))
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  // RetornaDataset hands the dataset over through cds; dono frees it on both returns below.
  std::unique_ptr<TClientDataSet> dono(cds);
  if (cds->IsEmpty())
    return QString();
  const QString sUsuario = cds->Fields(0)->AsString().trimmed();
  // The user's own list replaces the group's; the two are never merged. The group's is used only
  // when the user's is blank.
  return sUsuario.isEmpty() ? cds->Fields(1)->AsString().trimmed() : sUsuario;
}

// Builds a condition to append to a query. With the list "V21 V22", the field TIPO and
// pbIncluirAndNoWhere set, it returns " and TIPO in ('V21','V22')". Without a positive user number
// or a list it returns an empty text, which leaves the query unrestricted.
QString TGeralDireitos::TransacoesPermitidasGrupoUsuario(int piUsuario, const QString& psCampoTransacao,
                                                         bool pbIncluirAndNoWhere)
{
  if (piUsuario <= 0)
    return QString();
  const QStringList lCodigos = TransacoesDoUsuario(piUsuario).split(u' ', Qt::SkipEmptyParts);
  if (lCodigos.isEmpty())
    return QString();
  QStringList lQuotados;
  for (const QString& sCodigo : lCodigos)
    lQuotados << QuotedStr(sCodigo);
  return (pbIncluirAndNoWhere ? QStringLiteral(" and") : QString()) + u' ' + psCampoTransacao +
         QStringLiteral(" in (") + lQuotados.join(u',') + u')';
}

// True when every code in psTransacoes, separated by blanks, is in the user's list; it stops at
// the first that is not, so one message is shown at most. No user, no codes or no list at all also
// give true.
bool TGeralDireitos::ValidaTransacaoGrupoUsuario(int piUsuario, const QString& psTransacoes, bool pbMostratrMensagem,
                                                 const QString& psComplementoMsg)
{
  if (piUsuario <= 0 || psTransacoes.trimmed().isEmpty())
    return true;
  const QString sLista = TransacoesDoUsuario(piUsuario);
  if (sLista.isEmpty())
    return true;
  // Blanks around both the list and the code make the search match whole codes: with the list "V21
  // P10", the code V2 is not found although V21 contains it.
  const QString sListaComBrancos = u' ' + sLista + u' ';
  QString sResto = psTransacoes.trimmed();
  while (!sResto.isEmpty()) {
    const qsizetype iBranco = sResto.indexOf(u' ');
    const QString sCodigo = iBranco < 0 ? sResto : sResto.left(iBranco);
    sResto = iBranco < 0 ? QString() : sResto.mid(iBranco + 1);
    // Several blanks in a row leave empty codes, which name no transaction type.
    if (sCodigo.isEmpty() || sListaComBrancos.contains(u' ' + sCodigo + u' '))
      continue;
    if (pbMostratrMensagem) {
      // The description is looked up only when a message will be shown; if it is missing or null,
      // the message names the code alone.
      const auto linha = pPvServidor->PrimeiraLinha(
          QStringLiteral(
              "select DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = cast(:P1 as varchar(60))"),
          {sCodigo});
      QString sMensagem =
          QStringLiteral("Usuário não possui permissão para utilização da transação ") + QuotedStr(sCodigo);
      if (linha && !linha->at(0).isNull())
        sMensagem += QStringLiteral(" - ") + linha->at(0).toString().trimmed();
      sMensagem += u'!';
      if (!psComplementoMsg.isEmpty())
        sMensagem += QStringLiteral("\r\r") + psComplementoMsg;
      MensagemDlg(sMensagem, mtError, mbOK);
    }
    return false;
  }
  return true;
}

// ---- maintenance of groups and menus -------------------------------------------------------

void TGeralDireitos::cdsGrupoAfterScroll(TClientDataSet* DataSet)
{
  // Keeps the menu list on the group the cursor has reached. The dataset is closed first because a
  // new parameter value takes effect only on the next opening.
  TClientDataSet* cdsGrupoMenu = Cds(QStringLiteral("cdsGrupoMenu"));
  cdsGrupoMenu->Close();
  ParametroGrupo(cdsGrupoMenu).SetValue(DataSet->FieldByName(QStringLiteral("GRUPO"))->Value());
  cdsGrupoMenu->Open();
}

void TGeralDireitos::cdsGrupoMenuBeforeOpen(TClientDataSet* DataSet)
{
  ReligaProvider(DataSet, pPvServidor, Qt::CaseSensitive);
  TClientDataSet* cdsGrupo = Cds(QStringLiteral("cdsGrupo"));
  // The parameter below comes from the current group record, so the groups must be open before
  // their menus can be.
  if (!cdsGrupo->Active())
    cdsGrupo->Open();
  ParametroGrupo(DataSet).SetValue(cdsGrupo->FieldByName(QStringLiteral("GRUPO"))->Value());
}

// A new row takes the group on which cdsGrupo stands, so the link is made without the user filling
// it in.
void TGeralDireitos::cdsGrupoMenuAfterInsert(TClientDataSet* DataSet)
{
  DataSet->FieldByName(QStringLiteral("GRUPO"))
      ->SetValue(Cds(QStringLiteral("cdsGrupo"))->FieldByName(QStringLiteral("GRUPO"))->Value());
}

void TGeralDireitos::cdsMenuBeforePost(TClientDataSet* DataSet)
{
  const int iMenu = DataSet->FieldByName(QStringLiteral("MENU"))->AsInteger();
  TField* fAtivo = DataSet->FindField(QStringLiteral("ATIVO"));
  // ATIVO may be missing from the dataset, and then the check is skipped. Only the value N, which
  // turns the menu off, triggers it.
  if (fAtivo && fAtivo->AsString().trimmed() == u"N") {
    // Only active sub-menus block turning a menu off, whereas cdsMenuBeforeDelete counts inactive
    // ones too.
    const int iFilhos = Contagem(*pPvServidor,
                                 QStringLiteral("select count(distinct MENU) from GER_MENU "
                                                "where MENU_PAI = :P1 and ATIVO = 'S'"),
                                 iMenu);
    if (iFilhos > 0) {
      MensagemDlg(QStringLiteral("Este item de menu possui [%1] sub-menus. Impossível Desativá-lo").arg(iFilhos),
                  mtWarning, mbOK);
      // Cancel drops the pending edit and the exception then stops the post, so the log call below
      // is reached only by accepted changes.
      DataSet->Cancel();
      throw EOperacaoCancelada();
    }
  }
  Modulo().LogCadastroBeforePost(DataSet, QStringLiteral("GER_MENU"), QStringLiteral("MENU"));
}

void TGeralDireitos::cdsMenuBeforeDelete(TClientDataSet* DataSet)
{
  const int iMenu = DataSet->FieldByName(QStringLiteral("MENU"))->AsInteger();
  // Checked in this order: sub-menus, groups, users. The first count above zero is put in its
  // message and ends the deletion, so the user sees one reason at a time.
  struct TRecusa
  {
    const char* sComando;
    const char* sMensagem;
  } recusas[] = {
      {"select count(distinct MENU) from GER_MENU where MENU_PAI = :P1",
       "Este item de menu possui [%1] sub-menus. Impossível excluir."},
      {"select count(distinct GRUPO) from GER_GRUPO_MENU where MENU = :P1",
       "Este item de menu está liberado para [%1] Grupos de Usuários. Impossível excluir."},
      {"select count(distinct USUARIO) from GER_USUARIO_MENU where MENU = :P1",
       "Este item de menu está liberado para [%1] Usuários. Impossível excluir."},
  };
  for (const TRecusa& r : recusas) {
    const int iQuantos = Contagem(*pPvServidor, QString::fromLatin1(r.sComando), iMenu);
    if (iQuantos > 0) {
      MensagemDlg(QString::fromUtf8(r.sMensagem).arg(iQuantos), mtWarning, mbOK);
      throw EOperacaoCancelada();
    }
  }
  // Copies the data while the record still exists and places the copy on the menu about to go,
  // because after the deletion DataSet no longer holds it. The copy is kept in the module, so it
  // outlives this handler.
  std::shared_ptr<TClientDataSet>& cdsLcDelete = Modulo().cdsLcDelete;
  cdsLcDelete = std::make_shared<TClientDataSet>();
  cdsLcDelete->SetName(QStringLiteral("cdsLcDelete"));
  cdsLcDelete->SetData(DataSet->Data());
  cdsLcDelete->Locate(QStringLiteral("MENU"), iMenu);
}

void TGeralDireitos::cdsMenuAfterDelete(TClientDataSet* DataSet)
{
  Modulo().AplicaExclusaoRegistrada(DataSet, QStringLiteral("GER_MENU"), QStringLiteral("MENU"));
}

// ---- server half ---------------------------------------------------------------------------

TPacoteDados TdmGeralServer::PermissaoMenuA(int pUsuario)
{
  // Closed and given a fresh USUARIO parameter each time, so the query runs again for the user
  // asked about and no earlier parameter remains.
  TClientDataSet* cds = Cds(QStringLiteral("cdsPermissaoMenuA"));
  cds->Close();
  cds->Params().Clear();
  cds->Params().CreateParam(ftInteger, QStringLiteral("USUARIO")).SetValue(pUsuario);
  cds->Open();
  return cds->ExtraiDados();
}

// Besides returning the data, this loads the server's own cache: the dataset stays open and the
// set and its user are renewed, which is what PermissaoFuncaoServer relies on.
TPacoteDados TdmGeralServer::PermissaoFuncaoA(int pUsuario)
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsPermissaoFuncao"));
  cds->Close();
  cds->Params().Clear();
  cds->Params().CreateParam(ftInteger, QStringLiteral("USUARIO")).SetValue(pUsuario);
  cds->Open();
  iPvUsuarioFuncao = pUsuario;
  setPvFuncoes.clear();
  const int iCampo = cds->FieldByName(QStringLiteral("FUNCAO"))->Index();
  for (int i = 0; i < cds->RecordCount(); ++i)
    setPvFuncoes.insert(cds->Valor(i, iCampo).toInt());
  return cds->Data();
}

// Asks the database on each call, so a right granted or removed a moment ago counts at once. User
// 0 passes without a query.
bool TdmGeralServer::PermissaoFuncao(int PUsuario, int PFuncao)
{
  if (PUsuario == 0)
    return true;
  return PrimeiraLinha(QStringLiteral("select FUNCAO from GER_FUNCAO_USUARIO where USUARIO = :P1 and FUNCAO = :P2"),
                       {PUsuario, PFuncao})
      .has_value();
}

// The cached counterpart of PermissaoFuncao: it queries only when the cache is closed, empty or
// another user's. Rights changed since the last load are not seen until PermissaoFuncaoA runs
// again.
bool TdmGeralServer::PermissaoFuncaoServer(int PUsuario, int PFuncao)
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsPermissaoFuncao"));
  if (!cds->Active() || cds->IsEmpty() || iPvUsuarioFuncao != PUsuario)
    PermissaoFuncaoA(PUsuario);
  return PUsuario == 0 || setPvFuncoes.contains(PFuncao);
}

// True does not mean that the right is held: it is returned when the user lacks the function and
// has at least one filled ORIGEM in FIN_USUARIO_ORIGEM. Holding the function gives false, and so
// does a query that fails with a standard exception.
bool TdmGeralServer::ValidaFuncao(int /*piEmpresa*/, int /*piRevenda*/, int piUsuario, int piFuncao)
{
  try {
    if (PermissaoFuncao(piUsuario, piFuncao))
      return false;
    const auto linha =
        PrimeiraLinha(QStringLiteral("select count(ORIGEM) from FIN_USUARIO_ORIGEM where USUARIO = :P1"), {piUsuario});
    return linha && linha->at(0).toInt() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// pbBotaoHabilitado is the answer wherever these rules do not apply: another document type, a user
// with none of the functions in the group, or a failed query. With neither kind of maintenance
// asked for, a listed type gives false. For listed types psMsge is filled even when the result is
// true, so callers must go by the result and not by the text.
bool TdmGeralServer::PermiteAlterarPorTipoDocumento(const QString& psTipoDocumento, const QString& psPagarReceber,
                                                    bool pbBotaoHabilitado, bool pbManutencaoTitulo,
                                                    bool pbManutencaoOutra, int piUsuario,
                                                    bool& pbExistemFuncoesComplementares, QString& psMsge)
{
  pbExistemFuncoesComplementares = false;
  psMsge.clear();
  static const QStringList lTipos{"CH", "AD", "CR", "CP", "CT"};
  if (!lTipos.contains(psTipoDocumento.toUpper()))
    return pbBotaoHabilitado;
  bool bResultado = false;
  psMsge = QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: \r\n");

  // The row of the type as written (a lower-case type finds none) and, for AD, of the side.
  const TDocumentoTitulo* pDoc = nullptr;
  // Set when the type exists but the side does not fit. For AD with P, the R row sets it and the
  // next row matches and clears it; for AD with any side other than R or P it stays set and leads
  // to a refusal.
  bool bLadoInvalido = false;
  for (const TDocumentoTitulo& d : Documentos)
    if (psTipoDocumento == QLatin1String(d.sTipo)) {
      if (*d.sPagarReceber && psPagarReceber != QLatin1String(d.sPagarReceber)) {
        bLadoInvalido = true;
        continue;
      }
      pDoc = &d;
      bLadoInvalido = false;
      break;
    }

  // One round of the check, for the title itself or for another dealership's. It first counts
  // whether the user has any function of that group; a user with none is outside this control and
  // keeps the button's state.
  auto passo = [&](bool bOutraRevenda) {
    try {
      const auto linha =
          PrimeiraLinha(bOutraRevenda ? QStringLiteral("select count(*) from GER_FUNCAO_USUARIO where USUARIO = :P1 "
                                                       "and FUNCAO in (996, 997, 998, 999, 1000, 1001)")
                                      : QStringLiteral("select count(*) from GER_FUNCAO_USUARIO where USUARIO = :P1 "
                                                       "and FUNCAO in (1002, 1003, 1004, 1005, 1006, 1007)"),
                        {piUsuario});
      if (!linha || linha->at(0).toInt() == 0)
        return pbBotaoHabilitado;
      // Set once the user has some function of the group, even if this round then refuses, so the
      // caller can tell a refusal by function from a button that was already disabled.
      pbExistemFuncoesComplementares = true;
      if (bLadoInvalido)
        return false;
      if (!pDoc)
        return pbBotaoHabilitado;
      const int iFuncao = bOutraRevenda ? pDoc->iFuncaoOutra : pDoc->iFuncaoTitulo;
      if (PermissaoFuncao(piUsuario, iFuncao))
        return true;
      // The function number is padded to four digits: CH in another dealership gives "[0996]
      // MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO".
      psMsge += QStringLiteral("[%1] MANUTENÇÃO %2DE TÍTULOS DO TIPO %3 -> %4")
                    .arg(iFuncao, 4, 10, QLatin1Char('0'))
                    .arg(bOutraRevenda ? QStringLiteral("EM OUTRA REVENDA ") : QString())
                    .arg(QString::fromLatin1(pDoc->sTipo), QString::fromUtf8(pDoc->sTexto));
      return false;
    } catch (const std::exception&) {
      return pbBotaoHabilitado;
    }
  };
  if (pbManutencaoTitulo)
    bResultado = passo(false);
  if (pbManutencaoOutra)
    bResultado = passo(true);
  psMsge +=
      QStringLiteral("\r\n\r\nCaso o Título tenha sido criado de forma indesejada, cancele este Título e refaça o "
                     "processo.");
  return bResultado;
}

// Writes one row per access with the current user, company and dealership. Reading the clock is
// inside the same try as the insert, so a standard exception in either just leaves the row out.
void TdmGeralServer::GravaLogAcessoMenu(int Menu)
{
  try {
    TSQLDataSet* sds = Sds(QStringLiteral("sdsLogMenu"));
    sds->Close();
    sds->SetCommandText(QStringLiteral("insert into GER_LOG_ACESSO_MENU (USUARIO, EMPRESA, REVENDA, MENU, "
                                       "DATAHORA_ACESSO) values (:USUARIO, :EMPRESA, :REVENDA, :MENU, :DATAHORA)"));
    sds->Params().ParamByName(QStringLiteral("USUARIO")).SetValue(pPvAplicacao->Usuario());
    sds->Params().ParamByName(QStringLiteral("EMPRESA")).SetValue(pPvAplicacao->Empresa());
    sds->Params().ParamByName(QStringLiteral("REVENDA")).SetValue(pPvAplicacao->Revenda());
    sds->Params().ParamByName(QStringLiteral("MENU")).SetValue(Menu);
    sds->Params().ParamByName(QStringLiteral("DATAHORA")).SetValue(pPvConexao->DataHora(false, true));
    sds->ExecSQL();
  } catch (const std::exception&) {
    // The access log never stops the menu from opening.
  }
}
