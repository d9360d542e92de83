/*
 * Turns one JSON value sent by a server operation into a dialog or an error notice for the user.
 * The server half packs an error into an object, and the callback built by CreateCallback takes it
 * to the application's thread and hands it to ExecutaMensagem. Text is answered on the spot, while
 * an object is parked in avisoPt and shown later by tmrMensagemErroTimer, so the callback returns
 * without waiting for the user to close the notice. CreateCallback has to run first: until then
 * nothing here sets pPvCallback or the namespace pointer.
 */
#include "modules/geral/GeralMensagens.h"

#include "modules/geral/Geral.h"
#include "modules/geral/MsgErro.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace udmGeral {

// Does not own its target: the object belongs to pPvCallbackDoModulo of the TdmGeral that last ran
// CreateCallback.
TMessageCallback* MensagemCallback = nullptr;

// The three codes travel as text and LeAvisoErro parses them back: company 3 is sent as "3" and
// read as 3.
QJsonObject ObjetoAvisoErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                            int PUsuario, int PEmpresa, int PRevenda)
{
  return QJsonObject{{QStringLiteral("PForm"), PForm},
                     {QStringLiteral("PMens"), PMens},
                     {QStringLiteral("PSQL"), PSQL},
                     {QStringLiteral("PEmesage"), PEmesage},
                     {QStringLiteral("PUsuario"), QString::number(PUsuario)},
                     {QStringLiteral("PEmpresa"), QString::number(PEmpresa)},
                     {QStringLiteral("PRevenda"), QString::number(PRevenda)}};
}

namespace {

QString Texto(const QJsonValue& v)
{
  if (v.isString())
    return v.toString();
  // Seventeen significant digits keep a double exact, and a whole number gets no decimal point:
  // 5.0 becomes "5", which Inteiro accepts.
  if (v.isDouble())
    return QString::number(v.toDouble(), 'g', 17);
  return v.toVariant().toString();
}

// Accepts a JSON number or text with blanks around it, so 12 and " 12 " both give 12; 2.5, empty
// text or a value beyond int throws.
int Inteiro(const QJsonValue& v)
{
  bool bOk = false;
  const int i = Texto(v).trimmed().toInt(&bOk);
  if (!bOk)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(Texto(v)).toStdString());
  return i;
}

} // namespace

// Keys match case-sensitively, and a field whose key is absent keeps its value. A throw midway
// leaves the fields already read changed, so callers pass a copy.
void LeAvisoErro(const QJsonObject& Objeto, TAvisoErro& Aviso)
{
  for (auto it = Objeto.begin(); it != Objeto.end(); ++it) {
    const QString& sChave = it.key();
    if (sChave == u"PForm")
      Aviso.sForm = Texto(it.value());
    else if (sChave == u"PMens")
      Aviso.sMens = Texto(it.value());
    else if (sChave == u"PSQL")
      Aviso.sSQL = Texto(it.value());
    else if (sChave == u"PEmesage")
      Aviso.sEmesage = Texto(it.value());
    else if (sChave == u"PUsuario")
      Aviso.iUsuario = Inteiro(it.value());
    else if (sChave == u"PEmpresa")
      Aviso.iEmpresa = Inteiro(it.value());
    else if (sChave == u"PRevenda")
      Aviso.iRevenda = Inteiro(it.value());
  }
}

} // namespace udmGeral

// ---- the client half's side of the channel -----------------------------------------------

void TdmGeral::CreateCallback()
{
  // The lambda captures this, so the callback must not be called once the module is gone.
  pPvCallbackDoModulo = std::make_unique<udmGeral::TMessageCallback>([this](const QJsonValue& Arg) {
    QCoreApplication* pApp = QCoreApplication::instance();
    // A blocking queued call from the application's own thread would wait for itself forever, so
    // that thread runs the message directly.
    if (!pApp || QThread::currentThread() == pApp->thread())
      return ExecutaMensagem(Arg);
    QJsonValue Resposta;
    // The calling thread waits here until the user has answered, which is why Arg and Resposta can
    // be captured by reference.
    QMetaObject::invokeMethod(
        pApp, [&] { Resposta = ExecutaMensagem(Arg); }, Qt::BlockingQueuedConnection);
    return Resposta;
  });
  pPvCallback = pPvCallbackDoModulo.get();
  udmGeral::MensagemCallback = pPvCallback;
}

QJsonValue TdmGeral::ExecutaMensagem(const QJsonValue& Arg)
{
  if (Arg.isObject()) {
    // Parsed as a JSON object: quotes or separators inside a message stay in the message.
    udmGeral::TAvisoErro aviso = avisoPt;
    // Read into a copy, so an invalid code throws before avisoPt or the timer is touched.
    udmGeral::LeAvisoErro(Arg.toObject(), aviso);
    avisoPt = aviso;
    tmrMensagemErro->start();
    return false;
  }
  if (!Arg.isString())
    return false;
  QCoreApplication::processEvents();
  const TMensagemServidor Mensagem = InterpretaMensagemServidor(Arg.toString());
  if (Mensagem.bInputBox)
    return InputBox(Mensagem.sTitulo, Mensagem.sPrompt, Mensagem.sPadrao);
  const bool bConfirmacao = Mensagem.Tipo == mtConfirmation;
  const int iResultado = MensagemDlgAplicacao(Mensagem.sMensagem, Mensagem.Tipo,
                                              bConfirmacao ? TMsgDlgButtons(mbYes | mbNo) : TMsgDlgButtons(mbOK));
  // Only Yes to a confirmation gives true; a dialog with just OK answers false however it is
  // closed.
  return bConfirmacao && iResultado == mrYes;
}

void TdmGeral::tmrMensagemErroTimer()
{
  // Stopped first, because the modal notice runs its own event loop, in which a timer still
  // running could fire again.
  tmrMensagemErro->stop();
  QDateTime dtAgora;
  try {
    dtAgora = pPvConexao->DataHora(false, true);
  } catch (const EDatabaseError&) {
    // Without the database clock the notice still shows, stamped with the workstation's.
    dtAgora = QDateTime::currentDateTime();
  }
  MensagemErro(avisoPt.sForm, avisoPt.sMens, avisoPt.sSQL, avisoPt.sEmesage, avisoPt.iUsuario, avisoPt.iEmpresa,
               avisoPt.iRevenda, dtAgora);
}

void TdmGeral::MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                            int PUsuario, int PEmpresa, int PRevenda, const QDateTime& PDataHora)
{
  // A statement the program's stop cut is the stop's, told as such where it was cut: no notice, and
  // no row written while the program ends.
  if (ErroDoEncerramento(PMens) || ErroDoEncerramento(PEmesage))
    return;
  TfrmMsgErro frm(*this);
  // Points at a local object, so it is valid only while the notice is open and is cleared below.
  frmMsgErro = &frm;
  // Logged before it is shown, so the row does not depend on the user closing the notice.
  frm.GravaLogErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, PDataHora);
  // When set, ExibeAvisoErro takes the place of the modal exec and receives the notice already
  // logged.
  if (ExibeAvisoErro)
    ExibeAvisoErro(frm);
  else
    frm.exec();
  frmMsgErro = nullptr;
}

// ---- server half ---------------------------------------------------------------------------

void TdmGeralServer::MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL,
                                  const QString& PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                                  const QString& /*PDataHora*/, TDBXCallback* cbPfMensagem)
{
  // Without a callback the error is sent nowhere. The date parameter is unused because the client
  // stamps the notice when its timer fires.
  if (cbPfMensagem)
    cbPfMensagem->Execute(udmGeral::ObjetoAvisoErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda));
}
