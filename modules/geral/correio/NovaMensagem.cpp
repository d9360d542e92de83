#include "modules/geral/correio/NovaMensagem.h"

#include "modules/geral/Geral.h"
#include "modules/geral/correio/DadosCorreio.h"
#include "modules/geral/correio/SelUsuario.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The logins of the recipient box as the sending reads them: separated by commas, each without
// its blanks around and its double quotes.
QStringList LoginsDoPara(const QString& sPara)
{
  QStringList lLogins;
  for (const QString& s : sPara.split(u','))
    lLogins << s.trimmed().remove(u'"');
  return lLogins;
}

} // namespace

TfrmNovaMensagem::TfrmNovaMensagem(TAplicacao& apl, TdmGeral& geral, QWidget* pPai)
    : QDialog(pPai), aplPv(apl), geralPv(geral), dadosPv(TDadosCorreio::Do(geral))
{
  setObjectName(QStringLiteral("frmNovaMensagem"));
  setWindowTitle(QStringLiteral("Nova Mensagem"));
  auto* layout = new QVBoxLayout(this);
  auto* grade = new QGridLayout;
  btnPara = new QPushButton(QStringLiteral("&Para"), this);
  edtPara = new QLineEdit(this);
  edtPara->setObjectName(QStringLiteral("edtPara"));
  // The recipients are logins: upper case as typed.
  connect(edtPara, &QLineEdit::textEdited, this, [this](const QString& s) {
    const int iCursor = edtPara->cursorPosition();
    edtPara->setText(s.toUpper());
    edtPara->setCursorPosition(iCursor);
  });
  edtAssunto = new QLineEdit(this);
  edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
  edtAssunto->setMaxLength(iMaxAssunto);
  grade->addWidget(btnPara, 0, 0);
  grade->addWidget(edtPara, 0, 1);
  grade->addWidget(new QLabel(QStringLiteral("Assunto"), this), 1, 0);
  grade->addWidget(edtAssunto, 1, 1);
  layout->addLayout(grade);
  mmoMensagem = new QPlainTextEdit(this);
  mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
  mmoMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(mmoMensagem, &QPlainTextEdit::textChanged, this, [this] {
    const QString s = mmoMensagem->toPlainText();
    if (s.size() > iMaxMensagem)
      mmoMensagem->setPlainText(s.left(iMaxMensagem));
  });
  layout->addWidget(mmoMensagem);
  auto* botoes = new QHBoxLayout;
  btnEnviar = new QPushButton(QStringLiteral("&Enviar"), this);
  btnEnviar->setToolTip(QStringLiteral("Envia mensagem"));
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setToolTip(QStringLiteral("Cancela mensagem"));
  btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
  btnSalvar->setToolTip(QStringLiteral("Salva mensagem em arquivo"));
  btnAbrir = new QPushButton(QStringLiteral("&Abrir"), this);
  btnAbrir->setToolTip(QStringLiteral("Abri arquivo de mensagem"));
  for (QPushButton* b : {btnEnviar, btnCancelar, btnSalvar, btnAbrir})
    botoes->addWidget(b);
  layout->addLayout(botoes);
  connect(btnPara, &QPushButton::clicked, this, &TfrmNovaMensagem::btnParaClick);
  connect(btnEnviar, &QPushButton::clicked, this, [this] { btnEnviarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmNovaMensagem::btnCancelarClick);
  connect(btnSalvar, &QPushButton::clicked, this, &TfrmNovaMensagem::btnSalvarClick);
  connect(btnAbrir, &QPushButton::clicked, this, &TfrmNovaMensagem::btnAbrirClick);
}

void TfrmNovaMensagem::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  if (!pEvento->spontaneous())
    lPvAbertura = Conteudo();
  FormShow();
}

QStringList TfrmNovaMensagem::Conteudo() const
{
  return {edtPara->text(), edtAssunto->text(), mmoMensagem->toPlainText()};
}

bool TfrmNovaMensagem::Alterada() const { return Conteudo() != lPvAbertura; }

void TfrmNovaMensagem::reject()
{
  if (Alterada() && MensagemDlg(QStringLiteral("A mensagem não foi enviada. Descartá-la assim mesmo?"), mtConfirmation,
                                mbYes | mbNo, 0, mbNo) != mrYes)
    return;
  QDialog::reject();
}

void TfrmNovaMensagem::FormShow()
{
  TClientDataSet* cdsUsuarios = geralPv.Cds(QStringLiteral("cdsUsuarioConUsuLog"));
  if (cdsUsuarios->Active() && !cdsUsuarios->IsEmpty())
    cdsUsuarios->Refresh();
  if (!edtPara->text().isEmpty())
    mmoMensagem->setFocus();
  else
    edtPara->setFocus();
}

void TfrmNovaMensagem::btnParaClick()
{
  TfrmSelUsuario frm(aplPv, geralPv, this);
  // The logins typed come chosen: the box then holds them unless the user unticks them.
  QStringList lDigitados = LoginsDoPara(edtPara->text());
  lDigitados.removeAll(QString());
  frm.DefineEscolhidos(lDigitados);
  const int iResultado = ExibeSelUsuario ? ExibeSelUsuario(frm) : frm.exec();
  if (iResultado == QDialog::Accepted) {
    edtPara->setText(frm.lstUsuarios.join(u','));
    edtAssunto->setFocus();
  }
}

bool TfrmNovaMensagem::btnEnviarClick()
{
  const struct
  {
    QWidget* pCampo;
    QString sTexto;
    const char* sNome;
  } Obrigatorios[] = {{edtPara, edtPara->text(), "Para"},
                      {edtAssunto, edtAssunto->text(), "Assunto"},
                      {mmoMensagem, mmoMensagem->toPlainText(), "Mensagem"}};
  for (const auto& o : Obrigatorios)
    if (o.sTexto.trimmed().isEmpty()) {
      MensagemDlg(QStringLiteral("Campo requerido não informado. [%1]").arg(QLatin1String(o.sNome)), mtWarning, mbOK);
      o.pCampo->setFocus();
      return false;
    }

  // Each login, exactly as typed, must be a user's. A user named twice gets the message once.
  TClientDataSet* cdsUsuarios = geralPv.Cds(QStringLiteral("cdsUsuarioConUsuLog"));
  if (!cdsUsuarios->Active())
    cdsUsuarios->Open();
  QList<int> lDestinos;
  for (const QString& sItem : LoginsDoPara(edtPara->text())) {
    bool bAchou = false;
    for (cdsUsuarios->First(); !cdsUsuarios->Eof() && !bAchou; cdsUsuarios->Next())
      if (cdsUsuarios->FieldByName(QStringLiteral("LOGIN"))->AsString() == sItem) {
        const int iDestino = cdsUsuarios->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
        if (!lDestinos.contains(iDestino))
          lDestinos << iDestino;
        bAchou = true;
      }
    if (!bAchou) {
      MensagemDlg(QStringLiteral("Usuário não encontrado. [%1].").arg(sItem), mtWarning, mbOK);
      edtPara->setFocus();
      return false;
    }
  }

  // One sending, one time: every recipient's row carries it.
  const QDateTime dhEnvio = QDateTime::currentDateTime();
  TClientDataSet* cds = dadosPv.cdsMensagemEnv;
  TDadosCorreio::Abre(cds, dhEnvio, aplPv.Usuario());
  for (int iDestino : lDestinos) {
    cds->Append();
    cds->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->SetAsInteger(aplPv.Usuario());
    cds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->SetAsDateTime(dhEnvio);
    cds->FieldByName(QStringLiteral("ASSUNTO"))->SetAsString(edtAssunto->text());
    cds->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(mmoMensagem->toPlainText());
    cds->FieldByName(QStringLiteral("USUARIO_DESTINO"))->SetAsInteger(iDestino);
    cds->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("N"));
    cds->Post();
  }
  // The rows go together; a refusal is told to the user and nothing is stored, so the message
  // can be sent again from this window.
  QString sErro;
  auto antigo = cds->OnReconcileError;
  cds->OnReconcileError = [&sErro](TClientDataSet*, TUpdateKind, const EReconcileError& e,
                                   std::vector<std::pair<int, QVariant>>*) {
    sErro = e.sMensagem;
    return raAbort;
  };
  int iErros = 0;
  try {
    iErros = cds->ApplyUpdates(0);
  } catch (const std::exception& e) {
    iErros = 1;
    sErro = QString::fromUtf8(e.what());
  }
  cds->OnReconcileError = antigo;
  if (iErros > 0) {
    cds->CancelUpdates();
    MensagemDlg(QStringLiteral("A mensagem não foi enviada.\r\n%1").arg(sErro), mtError, mbOK);
    return false;
  }
  accept();
  return true;
}

void TfrmNovaMensagem::btnSalvarClick()
{
  TPedidoArquivo pedido;
  pedido.Modo = TPedidoArquivo::Salvar;
  pedido.sTitulo = QStringLiteral("Salvar");
  pedido.sExtensaoPadrao = QStringLiteral("txt");
  QString sArquivo;
  if (!ServicoDialogo().EscolheArquivo(pedido, sArquivo))
    return;
  // A file that does not take the text (a folder without rights, a full disk) is told, and the
  // file saved before stays as it was.
  QString sErro;
  if (!SubstituiArquivo(sArquivo, mmoMensagem->toPlainText().toUtf8(), &sErro))
    MensagemDlg(sErro, mtError, mbOK);
}

void TfrmNovaMensagem::btnAbrirClick()
{
  TPedidoArquivo pedido;
  pedido.sTitulo = QStringLiteral("Abrir");
  pedido.sExtensaoPadrao = QStringLiteral("txt");
  QString sArquivo;
  if (!ServicoDialogo().EscolheArquivo(pedido, sArquivo))
    return;
  // A file that cannot be read whole (a pipe, a device, one larger than a message) is told, and
  // the text typed stays.
  QByteArray baTexto;
  QString sMotivo;
  if (!LeArquivo(sArquivo, LimiteMensagem, baTexto, sMotivo)) {
    MensagemDlg(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2").arg(sArquivo, sMotivo), mtError, mbOK);
    return;
  }
  // Read as text: the carriage returns go, as Qt's text mode drops them.
  baTexto.removeIf([](char c) { return c == '\r'; });
  mmoMensagem->setPlainText(QString::fromUtf8(baTexto));
}
