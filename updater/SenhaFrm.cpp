/*
 * Applies the password policy to the signed-in user's row in a user dataset borrowed from
 * TdmGeral. PreparaSenha must come first: it reads the policy, takes the dataset's BeforePost and
 * BeforeDelete handlers off and reopens it on the password columns. TrocaSenha then runs its
 * checks in order, stopping at the first refusal, and passes the converted password to GravaSenha
 * for the write. FinalizaMntSenha, or the destructor in its place, puts the handlers back and
 * reopens the dataset for its other users.
 */
#include "updater/SenhaFrm.h"

#include "app/Aplicacao.h"
#include "app/Texto.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"
#include "platform/Utilitarios.h"

namespace {

const QString sCdsUsuario = QStringLiteral("cdsUsuarioConAlt");

} // namespace

const QString TdmSenhaFrm::sSenhaAtualInvalida = QStringLiteral("Senha atual não é válida.");
const QString TdmSenhaFrm::sPoliticaNaoLida =
    QStringLiteral("A política de senhas não pôde ser lida; a senha não foi alterada.");

void TPreparaSenhaResposta::CamposJson(TCamposJson& Campos)
{
  TResposta::CamposJson(Campos);
  Campos.Campo(QStringLiteral("ForcaSenha"), ForcaSenha);
  Campos.Campo(QStringLiteral("UsaControleSenhas"), UsaControleSenhas);
  Campos.Campo(QStringLiteral("NroSenhas"), NroSenhas);
  Campos.Campo(QStringLiteral("LimiteSenhas"), LimiteSenhas);
}

// Unlike the two answers, this request has no TResposta part, so there is no base call. It carries
// the policy values beside the passwords because TrocaSenha checks against them.
void TTrocaSenha::CamposJson(TCamposJson& Campos)
{
  Campos.Campo(QStringLiteral("ForcaSenha"), ForcaSenha);
  Campos.Campo(QStringLiteral("NroSenhas"), NroSenhas);
  Campos.Campo(QStringLiteral("UsaControleSenhas"), UsaControleSenhas);
  Campos.Campo(QStringLiteral("SenhaAtual"), SenhaAtual);
  Campos.Campo(QStringLiteral("SenhaNova"), SenhaNova);
}

void TTrocaSenhaResposta::CamposJson(TCamposJson& Campos)
{
  TResposta::CamposJson(Campos);
  Campos.Campo(QStringLiteral("Ok"), Ok);
}

// The connection, modules and dataset are borrowed and must outlive this object, whose destructor
// may still reopen the dataset. Nothing is opened or changed yet.
TdmSenhaFrm::TdmSenhaFrm(TAplicacao& apl, TdmConexao& con, TdmGeral& geral)
    : pPvAplicacao(&apl), pPvConexao(&con), pPvGeral(&geral), cdsPvUsuario(geral.Cds(sCdsUsuario))
{}

TdmSenhaFrm::~TdmSenhaFrm()
{
  if (bPvGravavel) {
    // An exception leaving a destructor would end the program, so it stops here.
    try {
      FinalizaMntSenha();
    } catch (const std::exception&) {
      // The dataset is read-only again; reopening it can wait for its next user.
    }
  }
}

int TdmSenhaFrm::ForcadaSenhaFrm(const QString& pSenha) { return ForcaSenha(pSenha); }

void TdmSenhaFrm::AbreUsuarios(const QString& sComando)
{
  // Closing first makes Open run the new command; the row position is lost, so callers must locate
  // again.
  cdsPvUsuario->Close();
  cdsPvUsuario->SetCommandText(sComando);
  cdsPvUsuario->Open();
}

TPreparaSenhaResposta TdmSenhaFrm::PreparaSenha()
{
  TPreparaSenhaResposta Resposta;
  TClientDataSet* cds = nullptr;
  if (!pPvConexao->RetornaDataset(cds, QStringLiteral("select USA_CONTROLE_SENHAS, CRITERIO_SEGURANCA_SENHA, "
                                                      "NRO_SENHAS_UTILIZADAS, LIMITE_SENHAS_DIGITADAS "
                                                      "from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"))) {
    // Without the policy no password may change: the rules would otherwise be off.
    bPvPoliticaLida = false;
    Resposta.MensagemErro = pPvConexao->GetMensagemErro();
    Resposta.Acao = arStop;
    return Resposta;
  }
  // The dataset handed over by RetornaDataset is owned from here on and freed on return, also when
  // reading a field raises.
  const std::unique_ptr<TClientDataSet> politica(cds);
  // If the row is missing, the answer keeps its defaults: strength 0, control "N" and no
  // remembered passwords.
  if (!politica->IsEmpty()) {
    const QString sUsaControle = politica->FieldByName(QStringLiteral("USA_CONTROLE_SENHAS"))->AsString().trimmed();
    // A blank column leaves the default "N", which TrocaSenha treats as no history check.
    if (!sUsaControle.isEmpty())
      Resposta.UsaControleSenhas = sUsaControle;
    Resposta.ForcaSenha = politica->FieldByName(QStringLiteral("CRITERIO_SEGURANCA_SENHA"))->AsFloat();
    Resposta.NroSenhas = politica->FieldByName(QStringLiteral("NRO_SENHAS_UTILIZADAS"))->AsFloat();
    Resposta.LimiteSenhas = politica->FieldByName(QStringLiteral("LIMITE_SENHAS_DIGITADAS"))->AsFloat();
  }

  // Writable while the window is open: the read-only refusal is put back by FinalizaMntSenha.
  if (!bPvGravavel) {
    // The flag guards the saved handlers: a second PreparaSenha without it would save the emptied
    // ones over them, and FinalizaMntSenha would put back nothing.
    evPvBeforePost = std::exchange(cdsPvUsuario->BeforePost, nullptr);
    evPvBeforeDelete = std::exchange(cdsPvUsuario->BeforeDelete, nullptr);
    // Set before the dataset is opened, so the handlers are still restored if opening raises.
    bPvGravavel = true;
  }
  AbreUsuarios(
      QStringLiteral("select USUARIO, SENHA, DTA_ULT_TROCA_SENHA from GER_USUARIO where USUARIO >= 0 order by NOME"));
  // Set last: if opening the users raises on the first call, TrocaSenha goes on refusing.
  bPvPoliticaLida = true;
  return Resposta;
}

TTrocaSenhaResposta TdmSenhaFrm::TrocaSenha(const TTrocaSenha& pTrocaSenha)
{
  TTrocaSenhaResposta Resposta;
  // Changes Resposta in place and returns a copy of it; arRetry tells the window to stay open.
  const auto recusa = [&Resposta](const QString& sMensagem) {
    Resposta.MensagemErro = sMensagem;
    Resposta.Acao = arRetry;
    return Resposta;
  };
  // This answers arStop rather than arRetry, because typing again can't help until PreparaSenha
  // has succeeded.
  if (!bPvPoliticaLida) {
    Resposta.MensagemErro = sPoliticaNaoLida;
    Resposta.Acao = arStop;
    return Resposta;
  }
  // Locate also moves the dataset to the row that GravaSenha later edits, so nothing in between
  // may move it. A user without a row gets the same refusal as a wrong password.
  const int iUsuario = pPvAplicacao->Usuario();
  // Only the signed-in user's own row may change.
  if (!cdsPvUsuario->Active() || !cdsPvUsuario->Locate(QStringLiteral("USUARIO"), iUsuario))
    return recusa(sSenhaAtualInvalida);

  // Without a required strength the current password is compared without regard to case.
  const QString sGravada = cdsPvUsuario->FieldByName(QStringLiteral("SENHA"))->AsString();
  QString sSenhaAtual = pTrocaSenha.SenhaAtual;
  QString sReferencia = sGravada;
  // With "Abc1" stored and "abC1" typed, both sides become "ABC1" and match; with a required
  // strength of 1 or 2 the same input is refused.
  if (pTrocaSenha.ForcaSenha == 0) {
    sReferencia = Utilitarios::Cript(Utilitarios::DeCript(sGravada).toUpper());
    sSenhaAtual = sSenhaAtual.toUpper();
  }
  // The comparison is made in the stored form, so it relies on Cript giving the same result for
  // the same text.
  if (Utilitarios::Cript(sSenhaAtual) != sReferencia)
    return recusa(sSenhaAtualInvalida);
  if (pTrocaSenha.SenhaNova.trimmed().isEmpty())
    return recusa(QStringLiteral("Senha não pode estar em branco."));

  // A level 1 password passes when strength 1 is required and is refused with "[Forte]" when 2 is;
  // a requirement of 0 lets any level through.
  const int iNivel = ForcadaSenhaFrm(pTrocaSenha.SenhaNova);
  const QString sNivelMinimo =
      QStringLiteral("Nível mínimo de segurança da senha exigido deve ser igual ou superior a [%1]");
  if (pTrocaSenha.ForcaSenha == 1 && iNivel == 0)
    return recusa(sNivelMinimo.arg(QStringLiteral("Média")));
  if (pTrocaSenha.ForcaSenha == 2 && iNivel < 2)
    return recusa(sNivelMinimo.arg(QStringLiteral("Forte")));

  // Converted once: the history check, the user row and the new history row must all use the same
  // form to be comparable.
  const QString sNovaGravada = Utilitarios::Cript(pTrocaSenha.SenhaNova);
  const int iNroSenhas = int(pTrocaSenha.NroSenhas);
  // Both conditions are needed: "S" with 0 passwords, or "N" with 5, skips the history.
  if (pTrocaSenha.UsaControleSenhas == u"S" && pTrocaSenha.NroSenhas > 0) {
    // An empty text after a failed check means the password was reused; a filled one means the
    // history could not be read. Either way the change is refused.
    QString sErroHistorico;
    if (!pPvGeral->VerificaUltimasSenhas(iUsuario, iNroSenhas, sNovaGravada, &sErroHistorico))
      return recusa(sErroHistorico.isEmpty()
                        ? QStringLiteral("A nova senha não pode ser igual a uma das últimas [%1] senhas já utilizadas.")
                              .arg(iNroSenhas)
                        : QStringLiteral("Não foi possível ler o histórico de senhas do usuário; a senha não foi "
                                         "alterada.\r\n") +
                              sErroHistorico);
  }

  if (!GravaSenha(iUsuario, sNovaGravada)) {
    const QString sErro = pPvConexao->GetMensagemErro();
    return recusa(QStringLiteral("Não foi possível gravar a nova senha; a senha atual continua valendo.") +
                  (sErro.isEmpty() ? QString() : QStringLiteral("\r\n") + sErro));
  }
  // MensagemErro carries the success text too, so callers must tell success by Ok and not by an
  // empty message.
  Resposta.MensagemErro = QStringLiteral("Senha alterada com sucesso.");
  Resposta.Ok = true;
  Resposta.Acao = arNone;
  return Resposta;
}

bool TdmSenhaFrm::GravaSenha(int iUsuario, const QString& sSenhaGravada)
{
  TdmConexao& con = *pPvConexao;
  // The error text told to the user is this write's own.
  con.SetMensagemErro(QString());
  cdsPvUsuario->Edit();
  cdsPvUsuario->FieldByName(QStringLiteral("SENHA"))->SetAsString(sSenhaGravada);
  cdsPvUsuario->FieldByName(QStringLiteral("DTA_ULT_TROCA_SENHA"))->SetValue(pPvGeral->DataBD());
  // Post changes the row in the dataset's memory; the database sees it at ApplyUpdates below.
  cdsPvUsuario->Post();

  // Inside a caller's transaction the caller commits; otherwise the change is its own.
  const bool bPropria = !con.EmTransacao();
  if (bPropria && !con.IniciaTransacao()) {
    // Drops the posted change, which would otherwise stay pending and go out with a later
    // ApplyUpdates.
    cdsPvUsuario->CancelUpdates();
    return false;
  }
  // Stays false unless the whole chain succeeds: ApplyUpdates(0) reports no errors, no change is
  // left pending and the flag update runs.
  bool bOk = false;
  try {
    // The password first; the first-access flag is cleared only once it is stored.
    if (cdsPvUsuario->ApplyUpdates(0) == 0 && cdsPvUsuario->ChangeCount() == 0 &&
        con.ExecutaDML(QStringLiteral("update ger_usuario  set ALTERA_SENHA_PRIMEIRO_ACESSO ='N' where usuario = ") +
                       QString::number(iUsuario))) {
      // The outcome of the history write is read from the error text, so a text left by an earlier
      // step would count as its failure.
      con.SetMensagemErro(QString());
      pPvGeral->GravaHistoricoSenha(iUsuario, sSenhaGravada);
      bOk = con.GetMensagemErro().isEmpty();
    }
  } catch (const std::exception& e) {
    // Kept in the connection because TrocaSenha takes the reason for its refusal from there.
    con.SetMensagemErro(QString::fromUtf8(e.what()));
  }
  // In a caller's transaction neither branch runs, and the false result tells the caller that the
  // writes are incomplete. A failed commit also turns bOk false, so the dataset is restored below.
  if (bPropria) {
    if (bOk)
      bOk = con.ComitaTransacao();
    else
      con.RollbackTransacao();
  }
  if (!bOk) {
    // The dataset shows what the database holds again.
    try {
      // If the history write fails after ApplyUpdates, the rollback restores the database but the
      // dataset still holds the new password. Without the refresh, a retry with the right current
      // password would be refused.
      cdsPvUsuario->CancelUpdates();
      cdsPvUsuario->Refresh();
    } catch (const std::exception&) {
    }
  }
  return bOk;
}

void TdmSenhaFrm::FinalizaMntSenha()
{
  // The handlers go back before the reopening, so the dataset is read-only even if that raises. A
  // second call skips this block, which would otherwise overwrite them with the moved-from ones.
  if (bPvGravavel) {
    cdsPvUsuario->BeforePost = std::move(evPvBeforePost);
    cdsPvUsuario->BeforeDelete = std::move(evPvBeforeDelete);
    bPvGravavel = false;
  }
  AbreUsuarios(QStringLiteral(
      "select NOME, USUARIO, SENHA, DTA_ULT_TROCA_SENHA   from GER_USUARIO where USUARIO >= 0 order by NOME"));
}
