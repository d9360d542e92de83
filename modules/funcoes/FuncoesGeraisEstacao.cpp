// Workstation helpers of the client half: undecided check boxes of a form, the attachment
// folders of vehicles and proposals, the customer's image files and web or file links opened in
// a given browser. Folders and files open with the desktop's own program and programs start with an
// argument list: no text reaches a shell.
#include "modules/funcoes/CaminhosEstacao.h"
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/Processo.h"
#include "ui/DBCheckBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>

namespace {

constexpr int iTamanhoMaximoLink = 299;
constexpr int iMaximoTerminacoes = 12;

void AvisaCaminhoInvalido(const QString& sCaminho)
{
  MensagemDlg(QStringLiteral("Caminho [%1] inválido.").arg(sCaminho), mtError, mbOK);
}

} // namespace

void TFuncoesGeraisEstacao::AjustaCampoIndeterminado(QWidget* PForm)
{
  if (!PForm)
    return;
  for (TDBCheckBox* chk : PForm->findChildren<TDBCheckBox*>()) {
    TClientDataSet* ds = chk->DataSet();
    if (chk->checkState() != Qt::PartiallyChecked || !ds || chk->DataField().isEmpty())
      continue;
    if (ds->State() != dsEdit && ds->State() != dsInsert)
      continue;
    ds->FieldByName(chk->DataField())->SetAsString(chk->ValueUnchecked);
  }
}

bool TFuncoesGeraisEstacao::AbrePasta(const QString& sRaiz, const QString& sMensagemSemRaiz, const QString& sPasta)
{
  if (sRaiz.isEmpty()) {
    MensagemDlg(sMensagemSemRaiz, mtWarning, mbOK);
    return false;
  }
  if (!QFileInfo(sRaiz).isDir()) {
    MensagemDlg(QStringLiteral("Diretório [%1] não existe.").arg(sRaiz), mtInformation, mbOK);
    return false;
  }
  const QString sCaminho = sRaiz + u'/' + sPasta;
  if (SobePasta(sCaminho)) {
    AvisaCaminhoInvalido(sCaminho);
    return false;
  }
  if (!QFileInfo(sCaminho).isDir()) {
    if (MensagemDlg(QStringLiteral("Pasta de anexos [%1] não existe. Deseja criar?").arg(sCaminho), mtConfirmation,
                    mbYes | mbNo) != mrYes)
      return false;
    if (!QDir().mkpath(sCaminho)) {
      MensagemDlg(QStringLiteral("Não foi possível criar a pasta [%1].").arg(sCaminho), mtError, mbOK);
      return false;
    }
  }
  return AbreArquivo(sCaminho);
}

void TFuncoesGeraisEstacao::AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi)
{
  if (pfChassi.trimmed().isEmpty())
    return;
  AbrePasta(pPvServidor->DirPastaAnexos(pfEmpresa, pfRevenda),
            QStringLiteral("Diretório da pasta de anexos não informada nos parâmetros de veículos."), pfChassi);
}

void TFuncoesGeraisEstacao::AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString& PProposta)
{
  AbrePasta(pPvServidor->DirPastaDocVinculado(PEmpresa, PRevenda),
            QStringLiteral("Diretório da Pasta de Documentos Vinculados não informada nos Parâmetros do Veículo."),
            QStringLiteral("%1-%2-%3").arg(PEmpresa).arg(PRevenda).arg(PProposta));
}

bool TFuncoesGeraisEstacao::CarregaParametrosImagem()
{
  const TdmFuncoesGeraisServer::TParametrosImagem p =
      pPvServidor->ParametrosImagem(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  dir_imagem_cliente = p.sDirImagemCliente;
  dir_imagem_nota_fiscal = p.sDirImagemNotaFiscal;
  separador = p.sSeparador;
  terminacao = p.sTerminacao;
  if (dir_imagem_cliente.isEmpty() || dir_imagem_nota_fiscal.isEmpty() || separador.isEmpty() || terminacao.isEmpty()) {
    MensagemDlg(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mtInformation, mbOK);
    return false;
  }
  return true;
}

bool TFuncoesGeraisEstacao::VisualizaImagemCliente(int PCliente, int PSequencia)
{
  if (!CarregaParametrosImagem())
    return true;
  CarregaChaveCliente(PCliente);

  QStringList lTerminacoes = terminacao.split(u',');
  if (lTerminacoes.size() > iMaximoTerminacoes)
    lTerminacoes.resize(iMaximoTerminacoes);
  bool bAbriu = false;
  for (const QString& sTerminacao : lTerminacoes) {
    const QString sArquivo =
        dir_imagem_cliente + Cliente + separador + QString::number(PSequencia) + u'.' + sTerminacao.trimmed();
    if (SobePasta(sArquivo) || !QFileInfo(sArquivo).isFile())
      continue;
    if (AbreArquivo(sArquivo))
      bAbriu = true;
  }
  return bAbriu;
}

bool TFuncoesGeraisEstacao::VisualizaLink(const QString& PNavegador, const QString& PLink)
{
  // Only web and file addresses reach the browser, after "--": no link is read as an option.
  const QString sLink = PLink.left(iTamanhoMaximoLink);
  static const QRegularExpression reEndereco(QStringLiteral("^(https?|file):"),
                                             QRegularExpression::CaseInsensitiveOption);
  if (!reEndereco.match(sLink).hasMatch()) {
    MensagemDlg(QStringLiteral("Link [%1] não aberto: só são abertos endereços http, https ou file.").arg(sLink),
                mtError, mbOK);
    return false;
  }
  // The window waits for the browser to end (ExecutaEEspera). A browser left running (the
  // hour passed, the user's Cancelar, the program's stop) shows the link all the same.
  switch (ExecutaEEspera(PNavegador, {QStringLiteral("--"), sLink})) {
  case 0:
  case ETIMEDOUT:
  case ECANCELED:
  case EINTR: return true;
  default: return false;
  }
}
