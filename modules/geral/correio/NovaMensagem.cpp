#include "modules/geral/correio/NovaMensagem.h"

#include "modules/geral/Geral.h"
#include "modules/geral/correio/DadosCorreio.h"
#include "modules/geral/correio/MemoLimitado.h"
#include "modules/geral/correio/SelUsuario.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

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

QString Numero(qsizetype i) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(i); }

// The bytes a message's file may take a character in UTF-8: a letter takes 1 to 3, an accent
// written apart 2 more, the longest emoji (a family, a region's flag, a kiss with skin tones) some
// 35. Salvar writes no more than Abrir reads.
constexpr int iBytesPorCaractere = 64;
// A file of a message, and its byte order mark.
constexpr TLimiteLeitura LimiteArquivoMensagem{iBytesPorCaractere * TfrmNovaMensagem::iMaxMensagem + 3,
                                               "uma mensagem de 2.000 caracteres"};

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
  mmoMensagem = new TMemoLimitado(iMaxMensagem, this);
  mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
  mmoMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(mmoMensagem);
  lblLimite = new QLabel(this);
  lblLimite->setObjectName(QStringLiteral("lblLimite"));
  lblLimite->setWordWrap(true);
  lblLimite->setStyleSheet(QStringLiteral("color: #b00000;"));
  lblLimite->hide();
  layout->addWidget(lblLimite);
  connect(mmoMensagem, &QPlainTextEdit::textChanged, this, [this] {
    if (mmoMensagem->Tamanho() < iMaxMensagem)
      iPvDeFora = 0;
    MostraLimites();
  });
  connect(mmoMensagem, &TMemoLimitado::TextoRecusado, this, [this](int iDeFora) {
    iPvDeFora += iDeFora;
    QApplication::beep();
    MostraLimites();
  });
  connect(edtAssunto, &QLineEdit::textChanged, this, &TfrmNovaMensagem::MostraLimites);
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

void TfrmNovaMensagem::Preenche(const QString& sPara, const QString& sAssunto, const QString& sTexto)
{
  edtPara->setText(sPara);
  // A longer subject (a reply's "RESPOSTA: " before a full one) widens the box as far as it
  // needs, so that none of it is cut.
  edtAssunto->setMaxLength(std::max<int>(iMaxAssunto, int(sAssunto.size())));
  edtAssunto->setText(sAssunto);
  mmoMensagem->setPlainText(sTexto);
}

QString TfrmNovaMensagem::Excesso(bool bAssunto, const char* sAntesDe) const
{
  const qsizetype iTem = bAssunto ? edtAssunto->text().size() : mmoMensagem->Tamanho();
  const int iPode = bAssunto ? iMaxAssunto : iMaxMensagem;
  if (iTem <= iPode)
    return QString();
  return QStringLiteral("%1 tem %2 caracteres, mais que os %3 que pode ter: encurte-%4 antes de %5.")
      .arg(bAssunto ? QStringLiteral("O assunto") : QStringLiteral("A mensagem"), Numero(iTem), Numero(iPode),
           bAssunto ? QStringLiteral("o") : QStringLiteral("a"), QLatin1String(sAntesDe));
}

bool TfrmNovaMensagem::CabeNosLimites(bool bAssunto, const char* sAntesDe)
{
  const QString sExcesso = Excesso(bAssunto, sAntesDe);
  if (sExcesso.isEmpty())
    return true;
  MensagemDlg(sExcesso, mtWarning, mbOK);
  (bAssunto ? static_cast<QWidget*>(edtAssunto) : mmoMensagem)->setFocus();
  return false;
}

void TfrmNovaMensagem::MostraLimites()
{
  QStringList lAvisos;
  for (const bool bAssunto : {true, false})
    if (const QString s = Excesso(bAssunto, "enviar"); !s.isEmpty())
      lAvisos << s;
  // At the limit, or below it after what did not go in (a character that would have joined the
  // one beside it): what was left out.
  const int iTamanho = mmoMensagem->Tamanho();
  if (iTamanho == iMaxMensagem || (iTamanho < iMaxMensagem && iPvDeFora > 0)) {
    QString s = iTamanho == iMaxMensagem
                    ? QStringLiteral("A mensagem chegou aos %1 caracteres que pode ter.").arg(Numero(iMaxMensagem))
                    : QStringLiteral("A mensagem pode ter até %1 caracteres.").arg(Numero(iMaxMensagem));
    if (iPvDeFora == 1)
      s += QStringLiteral(" 1 caractere não entrou.");
    else if (iPvDeFora > 1)
      s += QStringLiteral(" %1 caracteres não entraram.").arg(Numero(iPvDeFora));
    lAvisos << s;
  }
  const QString sAvisos = lAvisos.join(u'\n');
  if (sAvisos == lblLimite->text() && lblLimite->isVisibleTo(this) == !lAvisos.isEmpty())
    return;
  lblLimite->setText(sAvisos);
  lblLimite->setVisible(!lAvisos.isEmpty());
  // The notice takes its room from the memo at once, and the line the cursor is on stays in view.
  if (layout())
    layout()->activate();
  mmoMensagem->ensureCursorVisible();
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
  if (!CabeNosLimites(true, "enviar") || !CabeNosLimites(false, "enviar"))
    return false;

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
  // Abrir reads back what Salvar writes: no more than a message holds.
  if (!CabeNosLimites(false, "salvar"))
    return;
  const QByteArray baTexto = mmoMensagem->toPlainText().toUtf8();
  if (const qsizetype iPode = qsizetype(iBytesPorCaractere) * iMaxMensagem; baTexto.size() > iPode) {
    MensagemDlg(QStringLiteral("A mensagem ocupa %1 bytes em UTF-8, mais que os %2 que o arquivo de uma mensagem "
                               "pode ter: encurte-a antes de salvar.")
                    .arg(Numero(baTexto.size()), Numero(iPode)),
                mtWarning, mbOK);
    mmoMensagem->setFocus();
    return;
  }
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
  if (!SubstituiArquivo(sArquivo, baTexto, &sErro))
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
  // A file that cannot be read whole (a pipe, a device, one of more characters than a message
  // holds) is told, and the text typed stays.
  QByteArray baTexto;
  QString sMotivo;
  QString sTexto;
  if (LeArquivo(sArquivo, LimiteArquivoMensagem, baTexto, sMotivo)) {
    // Read as text: the carriage returns go, as Qt's text mode drops them.
    baTexto.removeIf([](char c) { return c == '\r'; });
    sTexto = QString::fromUtf8(baTexto);
    if (const int iCaracteres = TMemoLimitado::Caracteres(sTexto); iCaracteres > iMaxMensagem)
      sMotivo = QStringLiteral("o texto tem %1 caracteres, mais que os %2 que uma mensagem pode ter")
                    .arg(Numero(iCaracteres), Numero(iMaxMensagem));
  }
  if (!sMotivo.isEmpty()) {
    MensagemDlg(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2.").arg(sArquivo, sMotivo), mtError, mbOK);
    return;
  }
  // The file's text takes the place of the one typed as one step that Ctrl+Z undoes.
  QTextCursor Cursor(mmoMensagem->document());
  Cursor.select(QTextCursor::Document);
  Cursor.insertText(sTexto);
  mmoMensagem->moveCursor(QTextCursor::Start);
}
