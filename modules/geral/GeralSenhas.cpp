// Passwords, sign-in variables and the production-database marker. Passwords travel only as
// bound values: they never enter a statement's text, an error row or a message.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "db/EscritaApartada.h"
#include "platform/Utilitarios.h"

// ---- server half ---------------------------------------------------------------------------

int TdmGeralServer::ExecutaComando(const QString& sComando, const QVariantList& lValores)
{
  // The same named dataset serves each call, so it is closed before it gets a new statement.
  TSQLDataSet* sds = Sds(QStringLiteral("sdsConsultaLoc"));
  sds->Close();
  sds->SetCommandText(sComando);
  // Values are matched by position: the first goes to :P1, the second to :P2 and so on. A
  // statement must therefore number its parameters from 1 without gaps, in the order of the list.
  for (int i = 0; i < lValores.size(); ++i)
    sds->Params().ParamByName(QStringLiteral("P%1").arg(i + 1)).SetValue(lValores[i]);
  return sds->ExecSQL();
}

bool TdmGeralServer::ValidaSenhaUsuario(int PUsuario, const QString& PSenha)
{
  // Only the user number goes into the query; the password is compared here in memory, so it never
  // reaches the statement.
  const auto linha = PrimeiraLinha(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = :P1"), {PUsuario});
  if (!linha)
    return false;
  const QString sGuardada = linha->at(0).isNull() ? QString() : linha->at(0).toString();
  // Both sides are put in upper case before they are encrypted again, so letter case does not
  // matter: "Abc1" matches a stored "ABC1". The stored text has to be decrypted first, because
  // changing the case of the encrypted text would alter it.
  return Utilitarios::Cript(Utilitarios::DeCript(sGuardada).toUpper()) == Utilitarios::Cript(PSenha.toUpper());
}

void TdmGeralServer::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP,
                                      QString& pRamalUsuario, QString& pModalidade, QString& pTipoMarca,
                                      int& pVendedorUsuario, int& pDepartamentoUsuario, int& pMecanicoUsuario)
{
  // The values go into the application object first and reach the output parameters only at the
  // end, so both hold the same values on return.
  TAplicacao& apl = *pPvAplicacao;
  try {
    // A successful sign-in also clears the count of wrong passwords. This statement is inside the
    // try, so if it fails none of the reads below take place.
    ExecutaComando(QStringLiteral("update GER_USUARIO set IP = :P1, DTA_DIGITACAO_SENHA_ERRADA = null, "
                                  "NRO_DIGITACAO_SENHA_ERRADA = null where USUARIO = :P2"),
                   {pIP, pUsuario});
    if (const auto l =
            PrimeiraLinha(QStringLiteral("select RAMAL_TELEFONICO from GER_USUARIO where USUARIO = :P1"), {pUsuario}))
      apl.SetRamalUsuario(TextoDaLinha(l));
    if (const auto l = PrimeiraLinha(QStringLiteral("select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR "
                                                    "where EMPRESA = :P1 and REVENDA = :P2 and USUARIO = :P3"),
                                     {pEmpresa, pRevenda, pUsuario})) {
      // A null seller or department becomes 0. When the user is not a seller of this dealership
      // there is no row, and the application keeps the values it had.
      apl.SetVendedorUsuario(l->at(0).toInt());
      apl.SetDepartamentoUsuario(l->at(1).toInt());
    }
    // This has to follow the seller read, because it looks up the department that read has just
    // stored in the application object.
    if (const auto l = PrimeiraLinha(QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO "
                                                    "where EMPRESA = :P1 and REVENDA = :P2 and DEPARTAMENTO = :P3"),
                                     {pEmpresa, pRevenda, apl.DepartamentoUsuario()}))
      apl.SetModalidade(TextoDaLinha(l));
    if (const auto l = PrimeiraLinha(QStringLiteral("select MECANICO from OFI_MECANICO "
                                                    "where EMPRESA = :P1 and REVENDA = :P2 and USUARIO = :P3"),
                                     {pEmpresa, pRevenda, pUsuario}))
      apl.SetMecanicoUsuario(l->at(0).toInt());
    if (const auto l =
            PrimeiraLinha(QStringLiteral("select TIPO_MARCA from GER_REVENDA where EMPRESA = :P1 and REVENDA = :P2"),
                          {pEmpresa, pRevenda}))
      apl.SetTipoMarca(TextoDaLinha(l));
  } catch (const std::exception&) {
    // Sign-in goes on with the variables read so far.
  }
  // These copies stand after the try so that they also run when a read failed. The caller then
  // gets the new values read before the failure and the application's earlier ones for the rest.
  pRamalUsuario = apl.RamalUsuario();
  pModalidade = apl.Modalidade();
  pTipoMarca = apl.TipoMarca();
  pVendedorUsuario = apl.VendedorUsuario();
  pDepartamentoUsuario = apl.DepartamentoUsuario();
  pMecanicoUsuario = apl.MecanicoUsuario();
}

int TdmGeralServer::BuscaGerenteUsuario(int PUsuario)
{
  const auto l = PrimeiraLinha(QStringLiteral("select GERENTE from GER_USUARIO where USUARIO = :P1"), {PUsuario});
  // An unknown user and a user without a manager both answer 0, so the caller cannot tell them
  // apart.
  return l ? l->at(0).toInt() : 0;
}

int TdmGeralServer::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
  const auto l = PrimeiraLinha(QStringLiteral("select USUARIO from FAT_VENDEDOR "
                                              "where EMPRESA = :P1 and REVENDA = :P2 and VENDEDOR = :P3"),
                               {Empresa, Revenda, Vendedor});
  // As above, 0 covers both a seller that does not exist and one with no user linked.
  return l ? l->at(0).toInt() : 0;
}

// ---- client half ---------------------------------------------------------------------------

bool TGeralSenhas::GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString& pfUsaControleSenhas)
{
  const QString sInvalida = QStringLiteral("Usuário ou senha inválida.");
  // With the control off or a limit below 1, nothing is counted or stored. The answer is true when
  // the user may try again and false once this attempt has blocked the user.
  if (pfUsaControleSenhas != u"S" || pfLimiteSenhas < 1) {
    MensagemDlg(sInvalida, mtWarning, mbOK);
    return true;
  }
  // The day is the application's processing date, not the workstation clock, and the same date is
  // both compared and stored, so the daily count follows it.
  const QDate dProcessamento = pPvAplicacao->DataProcessamento();
  const auto linha = pPvServidor->PrimeiraLinha(
      QStringLiteral(
          "select DTA_DIGITACAO_SENHA_ERRADA, NRO_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = :P1"),
      {pfUsuario});
  // The count stays 0 for an unknown user, a null date or another day, so this attempt becomes the
  // first.
  int iContagem = 0;
  // Another day starts a new count.
  if (linha && linha->at(0).toDate() == dProcessamento)
    iContagem = linha->at(1).toInt();
  ++iContagem;
  // With a limit of 3, the first two errors leave 2 and 1 attempts, and the third blocks the user.
  const bool bBloqueia = iContagem >= pfLimiteSenhas;
  // The case expressions leave BLOQUEADO and IP_BLOQUEIO as they are when the limit is not
  // reached, so a wrong password never lifts an existing block. The flag is passed twice because
  // each value in the list fills one numbered parameter.
  pPvServidor->ExecutaComando(
      QStringLiteral("update GER_USUARIO set DTA_DIGITACAO_SENHA_ERRADA = :P1, NRO_DIGITACAO_SENHA_ERRADA = :P2, "
                     "BLOQUEADO = case when :P3 = 1 then 'S' else BLOQUEADO end, "
                     "IP_BLOQUEIO = case when :P4 = 1 then cast(:P5 as varchar(40)) else IP_BLOQUEIO end "
                     "where USUARIO = :P6"),
      {dProcessamento, iContagem, bBloqueia ? 1 : 0, bBloqueia ? 1 : 0, pPvAplicacao->IP(), pfUsuario});
  if (bBloqueia)
    MensagemDlg(sInvalida + QStringLiteral("\r\nUsuário ultrapassou o limite diário de [%1] senhas erradas e será "
                                           "bloqueado. \r\nFavor entrar em contato com o Administrador do Sistema "
                                           "para desbloqueio.")
                                .arg(pfLimiteSenhas),
                mtWarning, mbOK);
  else
    MensagemDlg(sInvalida + QStringLiteral("\r\nUsuário ainda possui [%1] tentativas antes do bloqueio do sistema.")
                                .arg(pfLimiteSenhas - iContagem),
                mtWarning, mbOK);
  return !bBloqueia;
}

void TGeralSenhas::InicializaContagemSenha(int pfUsuario)
{
  // With the date null, the next wrong password counts as 1 again. BLOQUEADO is not touched, so
  // this does not unblock a user.
  pPvServidor->ExecutaComando(QStringLiteral("update GER_USUARIO set DTA_DIGITACAO_SENHA_ERRADA = null, "
                                             "NRO_DIGITACAO_SENHA_ERRADA = null where USUARIO = :P1"),
                              {pfUsuario});
}

void TGeralSenhas::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP,
                                    QString& pRamalUsuario, QString& pModalidade, QString& pTipoMarca,
                                    int& pVendedorUsuario, int& pDepartamentoUsuario, int& pMecanicoUsuario)
{
  // The server half handles its own read errors and still fills the parameters, so the skin check
  // below normally runs even after an incomplete read.
  pPvServidor->AtualizaVarLogin(pUsuario, pEmpresa, pRevenda, pIP, pRamalUsuario, pModalidade, pTipoMarca,
                                pVendedorUsuario, pDepartamentoUsuario, pMecanicoUsuario);
  Modulo().VerificaSkin();
}

bool TGeralSenhas::VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString& pfNovaSenha, QString* pErro)
{
  // On success the dataset belongs to this method, and the unique_ptr below frees it on each way
  // out. The user number is the only value in the statement's text, and it is an integer.
  TClientDataSet* cds = nullptr;
  if (!pPvConexao->RetornaDataset(cds, QStringLiteral("select SENHA from GER_USUARIO_HISTORICO where USUARIO = %1 "
                                                      "order by DTA_SENHA desc")
                                           .arg(pfUsuario))) {
    // Without the history a repeated password cannot be ruled out.
    if (pErro)
      *pErro = pPvConexao->GetMensagemErro();
    // A failed read gives the same answer as a repeated password; the text in pErro is what lets
    // the caller tell them apart, so pass it when the reason matters.
    return false;
  }
  std::unique_ptr<TClientDataSet> dono(cds);
  // The newest passwords come first, so with pfNroSenhas 3 and five stored rows only rows 0 to 2
  // are compared; with 0 any password is accepted. The texts are compared exactly as stored, so
  // pfNovaSenha must come in the same form that was given to GravaHistoricoSenha.
  for (int i = 0; i < pfNroSenhas && i < cds->RecordCount(); ++i)
    if (cds->Valor(i, 0).toString() == pfNovaSenha)
      return false;
  return true;
}

void TGeralSenhas::GravaHistoricoSenha(int pfUsuario, const QString& pfSenha)
{
  // A database failure does not reach the caller as an exception or a result; it can be seen only
  // through the connection's error message. Other exceptions still pass through.
  try {
    pPvServidor->ExecutaComando(
        QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (:P1, :P2, :P3)"),
        {pfUsuario, Modulo().DataHoraBD(false, true), pfSenha});
  } catch (const EDatabaseError& e) {
    // Kept for GetMensagemErro like a failed statement; the statement is not recorded, since
    // its values hold a password.
    pPvConexao->SetMensagemErro(e.Mensagem());
  }
}

bool TGeralSenhas::EhBaseDeProducao()
{
  // The mark ties the database to its name and its database user. "base1" with user "dono" is
  // marked from "BASE1-DONO", so the case of either name does not matter, but a copy opened under
  // another name or user gives a different mark.
  const QString sMarca =
      Utilitarios::Cript((pPvAplicacao->DataBase() + u'-' + pPvAplicacao->UsuarioOracle()).toUpper());
  // Workstations that sign in at once on a database not marked yet all write the mark: one that
  // meets another's write (it waits for it to end) reads the mark again and goes on from it.
  for (int iTentativa = 1;; ++iTentativa) {
    const auto linha =
        pPvServidor->PrimeiraLinha(QStringLiteral("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = :P1"), {1});
    if (!linha)
      return false; // without company 1 no database can be told apart
    // A stored mark settles the answer and is not overwritten, so a copy that carries the mark of
    // its source keeps answering false. Only an empty one goes on to the write below.
    const QString sGuardada = TextoDaLinha(linha);
    if (!sGuardada.isEmpty())
      return sGuardada == sMarca;
    // The first database to be asked while unmarked takes the mark and counts as production from
    // then on.
    try {
      pPvServidor->ExecutaComando(QStringLiteral("update GER_EMPRESA set BASE_PRODUCAO = :P1 where EMPRESA = :P2"),
                                  {sMarca, 1});
      return true;
    } catch (const EDatabaseError& e) {
      // Only a write conflict is tried again, and at most three writes are attempted; the third
      // conflict, or any other database error at once, goes to the caller.
      if (iTentativa == 3 || !TEscritaApartada::Conflito(e.Mensagem()))
        throw;
    }
  }
}
