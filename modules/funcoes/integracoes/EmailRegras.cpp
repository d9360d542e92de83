// The mails the suite sends in the dealership's name from its general or NF-e account: the
// notice of a paid payable title, the generic automatic mail, the results of scheduled runs,
// the rental receipt and the payment link of the payment hub, with the notes that tell the
// dealership's return user of a mail that did not leave. A mail the sender could not send is a
// failure like an error raised while building it.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "app/Processo.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

// Subject of the notes to the return user about automatic and scheduled mails. The payment link
// mail uses a subject of its own.
const QString sAssuntoGeracaoAutom = u"Erro ao enviar e-mail de geração autom."_qs;
// Ends with a line feed, so the callers append the error text directly and it starts on its own
// line.
const QString sDetalhesAgendado = u"Ocorreu um erro ao enviar o relatório agendado "_qs + u'\n' +
                                  u"Abaixo seguem maiores detalhes sobre o ocorrido:"_qs + u'\n';

// Reads the text as UTF-8, the encoding toStdString gives it when the operations below throw the
// sender's error. Accented letters survive the round trip.
QString Mensagem(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The menu and counter of the scheduled run being executed; a run that is none raises.
int NumeroAgenda(const QString& sTexto)
{
  // Spaces around the number are accepted, but an empty text fails like a word does. The callers
  // convert inside their try, so the error becomes a note to the return user and no mail leaves.
  bool bOk = false;
  const int i = sTexto.trimmed().toInt(&bOk);
  if (!bOk)
    throw std::invalid_argument(u"'%1' não é um valor inteiro válido."_qs.arg(sTexto).toStdString());
  return i;
}

// Clears the shared message whatever way the operation leaves.
struct TLimpaMensagem
{
  // A reference to the module's IdMsg, not a copy. The operations declare this object before their
  // try, so the message is cleared after the handler has run and also when the handler itself
  // raises.
  TIdMessage& msg;
  ~TLimpaMensagem() { msg.Clear(); }
};

} // namespace

// ---------------------------------------------------------------- accounts and notes

TdmFuncoesGeraisServer::TContaEmail TdmFuncoesGeraisServer::ContaEmail(bool bNFe)
{
  // One row holds both accounts of the store the application is logged into. bNFe only chooses
  // which set of columns is read.
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda"_qs,
                           {{u"Empresa"_qs, pPvAplicacao->Empresa()}, {u"Revenda"_qs, pPvAplicacao->Revenda()}});
  // Takes the pair of column names, general first and NF-e second. Swapping them would mix the two
  // accounts without raising an error.
  const auto texto = [&](const char* sGeral, const char* sNFe) {
    return r.Texto(0, QLatin1String(bNFe ? sNFe : sGeral)).trimmed();
  };
  TContaEmail c;
  c.sServidor = texto("HOST_EMAIL", "NFE_SERVIDOR_EMAIL");
  c.iPorta = r.Inteiro(0, QLatin1String(bNFe ? "NFE_PORTA_EMAIL" : "PORT_EMAIL"));
  c.sUsuario = texto("USUARIO_EMAIL", "NFE_USUARIO_EMAIL");
  // Read without the trim the other texts get, since the stored password is encrypted and cutting
  // a space from it would change what is decrypted.
  c.sSenha = DeCriptSenhaEmail(r.Texto(0, QLatin1String(bNFe ? "NFE_SENHA_EMAIL" : "SENHA_EMAIL")),
                               GeralServidor().sPbChaveSenhaEmail);
  c.bSSL = texto("UTILIZA_SSL_EMAIL", "NFE_UTILIZA_SSL_EMAIL") == u"S";
  c.bRequerTLS = texto("REQUER_TLS_EMAIL", "NFE_REQUER_TLS_EMAIL") == u"S";
  c.bOffice365 = texto("UTILIZA_OFFICE_365", "NFE_UTILIZA_OFFICE_365") == u"S";
  c.iTempoLimite = r.Inteiro(0, u"READTIMEOUT"_qs);
  // The limit is shared by both accounts. A zero or negative value becomes 10, so a store that has
  // not set it still sends with a limit.
  if (c.iTempoLimite <= 0)
    c.iTempoLimite = 10;
  c.sRemetente = texto("EMAIL_AGENDA", "NFE_EMAIL_ENVIO");
  // Subject and message come from the NF-e columns whichever account was asked for.
  // EnviaEmailsLocacao takes its text from them.
  c.sAssunto = r.Texto(0, u"NFE_ASSUNTO_EMAIL"_qs);
  c.sMensagem = r.Texto(0, u"NFE_MENSAGEM_EMAIL"_qs);
  // Kept as a variant so that a store without a return user (null) stays distinct from a user
  // number. NotaFalhaEmail relies on this.
  c.vUsuarioRetorno = r.Valor(0, u"USUARIO_RETORNO"_qs);
  c.sNomeFantasia = r.Texto(0, u"NOME_FANTASIA"_qs);
  return c;
}

// Sends the message through the account and returns false with the reason in sErro when it did not
// leave. A caller that ignores the result misses the failure, so most operations here turn false
// into an exception and handle both kinds of error in one place.
bool TdmFuncoesGeraisServer::EnviaComConta(const TContaEmail& conta, const TIdMessage& msg, QString& sErro)
{
  TEmailTrovObject Email;
  Email.iPbEsperaConexao = GeralServidor().iPbEsperaEmail;
  const TAplicacao& apl = *pPvAplicacao;
  // The Office 365 path is given the company, the store and the API address, and it does not
  // receive the SSL and TLS settings. Those count only for the ordinary path.
  const bool bEnviado = conta.bOffice365
                            ? Email.Enviar365(conta.sServidor, conta.sUsuario, conta.sSenha, conta.iPorta, msg,
                                              conta.iTempoLimite, apl.Empresa(), apl.Revenda(), apl.APITrovDMS())
                            : Email.Enviar(conta.sServidor, conta.sUsuario, conta.sSenha, conta.iPorta, conta.bSSL, msg,
                                           conta.iTempoLimite, conta.bRequerTLS);
  // Emptied on success, so a text left from before cannot be taken for an error.
  sErro = bEnviado ? QString() : Email.MensagemErro;
  return bEnviado;
}

void TdmFuncoesGeraisServer::NotaFalhaEmail(const QVariant& vUsuarioRetorno, const QString& sAssunto,
                                            const QString& sTexto)
{
  // Invalid means the error came before the account was read, and null means the store has no
  // return user. In both cases there is nobody to tell and no note is written.
  if (!vUsuarioRetorno.isValid() || vUsuarioRetorno.isNull())
    return;
  // Apostrophes are taken out of the text: the message "'abc' não é um valor inteiro válido."
  // arrives as "abc não é um valor inteiro válido.". The subject goes as it is.
  GeralServidor().GravaMensagem(0, vUsuarioRetorno.toInt(), sAssunto, QString(sTexto).remove(u'\''));
}

void TdmFuncoesGeraisServer::NotificaErroEmail(const QString& sErro, int iUsuario)
{
  // The number becomes a valid variant, so the test in NotaFalhaEmail never stops this note. A
  // caller must check for itself that there is a return user, as EnviaEmailGenerico does.
  NotaFalhaEmail(iUsuario, sAssuntoGeracaoAutom,
                 u"Ocorreu um erro ao enviar o e-mail."_qs + u'\n' +
                     u"Abaixo seguem mais detalhes sobre o ocorrido:"_qs + u'\n' + sErro);
}

// ---------------------------------------------------------------- operations

void TdmFuncoesGeraisServer::EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa,
                                             const QString& prevenda, const QString& PNrotitulo,
                                             const QString& pnroduplicata, double pvalor, const QString& pdatapagto)
{
  // The supplier notice reports nothing: a failure only means the supplier is not told.
  try {
    // PDestinatario is the code of the supplier in the customer table, not an address. Only the
    // addresses marked to receive notices of payable titles are used, and there may be several.
    const TResultadoConsulta r =
        pPvConexao->Consulta(u"select FCE.E_MAIL, CLI.NOME from FAT_CLIENTE_EMAIL FCE, FAT_CLIENTE CLI"
                             " where FCE.CLIENTE = :CLIENTE and CLI.CLIENTE = FCE.CLIENTE"
                             "   and FCE.RECEBE_EMAIL_TITULOS_PAGAR = 'S'"_qs,
                             {{u"CLIENTE"_qs, PDestinatario}});
    QStringList lstDestinos;
    QString sNome;
    // Blank addresses are skipped. The query is limited to one code, so overwriting the name on
    // each turn does no harm.
    for (qsizetype i = 0; i < r.Quantidade(); ++i)
      if (!r.Texto(i, u"E_MAIL"_qs).trimmed().isEmpty()) {
        lstDestinos << r.Texto(i, u"E_MAIL"_qs).trimmed();
        sNome = r.Texto(i, u"NOME"_qs).trimmed();
      }
    // Leaves before the account is read when no address wants the notice.
    if (lstDestinos.isEmpty())
      return;
    const TContaEmail conta = ContaEmail(true);
    // A message of its own instead of the shared IdMsg, so this operation needs no TLimpaMensagem.
    TIdMessage msg;
    msg.FromAddress = conta.sUsuario;
    msg.FromName = conta.sUsuario;
    msg.ReplyTo = lstDestinos.join(u';');
    msg.Subject = u"Pagamento de Título"_qs;
    msg.Recipients = TIdMessage::ListaEnderecos(lstDestinos.join(u';'));
    msg.ContentType = u"text/plain"_qs;
    // The value follows the default locale with two decimals: 1234.5 reads 1.234,50 under a
    // Brazilian one. Each "\n\r" counts as two line ends in the split below, so a blank line
    // separates the parts of the text.
    const QString sTexto = u"Prezado Fornecedor "_qs + sNome + u", \n\r"_qs + u"Pagamento de seu Título: "_qs +
                           PNrotitulo + u'/' + pnroduplicata + u"\n\r"_qs + u" Pago em "_qs + pdatapagto + u"\n\r"_qs +
                           u" Valor de "_qs + QLocale().toString(pvalor, 'f', 2) + u"\n\r"_qs + u" Empresa: "_qs +
                           pempresa + u", Revenda:"_qs + prevenda + u'.';
    // Every line feed and carriage return ends a line.
    msg.Body = sTexto.split(QRegularExpression(u"[\r\n]"_qs)).join(u"\r\n"_qs);
    QString sErro;
    EnviaComConta(conta, msg, sErro);
  } catch (const std::exception&) {
    // Swallowed as well.
  }
}

void TdmFuncoesGeraisServer::EnviaEmailGenerico(const QString& sPfDestinatario, const QString& sPfAssunto,
                                                const QString& sPfCorpo, const QString& sPfAnexo)
{
  // Declared outside the try so the handler can see it. It stays invalid if ContaEmail raises, and
  // then no note is written.
  QVariant vUsuarioRetorno;
  TLimpaMensagem limpa{IdMsg};
  try {
    const TContaEmail conta = ContaEmail(false);
    vUsuarioRetorno = conta.vUsuarioRetorno;
    // Empties the shared message before filling it, so recipients or attachments of an earlier
    // mail cannot go out with this one.
    IdMsg.Clear();
    IdMsg.ContentType = u"multipart/mixed;charset=\"utf-8\""_qs;
    IdMsg.Body = sPfCorpo;
    IdMsg.FromAddress = conta.sRemetente;
    IdMsg.FromName = conta.sRemetente;
    IdMsg.ReplyTo = conta.sRemetente;
    IdMsg.Subject = u"E-mail Automático - "_qs + sPfAssunto;
    IdMsg.Recipients = TIdMessage::ListaEnderecos(sPfDestinatario);
    // A file that is not on disk is left out and the mail still goes, without telling the caller.
    if (!sPfAnexo.trimmed().isEmpty() && QFileInfo::exists(sPfAnexo))
      IdMsg.Anexos << sPfAnexo;
    QString sErro;
    // Turns the refusal into an exception, so a failed send and an error while building end in the
    // same handler.
    if (!EnviaComConta(conta, IdMsg, sErro))
      throw std::runtime_error(sErro.toStdString());
  } catch (const std::exception& e) {
    // The test is needed here because toInt would turn a missing user into 0, and
    // NotificaErroEmail would then write the note to that number.
    if (vUsuarioRetorno.isValid() && !vUsuarioRetorno.isNull())
      NotificaErroEmail(Mensagem(e), vUsuarioRetorno.toInt());
  }
}

void TdmFuncoesGeraisServer::EnviaEmails(const QString& Anexo, const QString& Padrao)
{
  QVariant vUsuarioRetorno;
  TLimpaMensagem limpa{IdMsg};
  try {
    const TContaEmail conta = ContaEmail(false);
    vUsuarioRetorno = conta.vUsuarioRetorno;
    const TAplicacao& apl = *pPvAplicacao;
    // Finds the schedule by the menu and counter the automatic login was started with. Only the
    // first row, by FREQUENCIA, is used for the body and the subject.
    const TResultadoConsulta agenda = pPvConexao->Consulta(
        u"SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA"_qs,
        {{u"Menu"_qs, NumeroAgenda(apl.MenuLoginAutomatico())},
         {u"Contador"_qs, NumeroAgenda(apl.ProcessoLoginAutomatico())}});
    const QString sCorpo = agenda.Texto(0, u"CORPO_MENSAGEM"_qs);
    IdMsg.Clear();
    IdMsg.ContentType = u"multipart/mixed"_qs;
    IdMsg.Body = sCorpo + u"\r\n"_qs;
    IdMsg.FromAddress = conta.sRemetente;
    IdMsg.FromName = conta.sRemetente;
    IdMsg.ReplyTo = conta.sRemetente;
    // Padrao only chooses the subject; its content is not used. When filled, the subject is the
    // file name without its folder: "C:/rel/vendas.pdf" gives "vendas.pdf". Otherwise the body
    // goes into the subject if the schedule asks for it and there is one, and the plain title
    // serves the rest.
    if (!Padrao.isEmpty())
      IdMsg.Subject = QFileInfo(Anexo).fileName();
    else if (!sCorpo.isEmpty() && agenda.Texto(0, u"CORPO_NO_ASSUNTO"_qs) == u"S")
      IdMsg.Subject = u"E-mail Automático - "_qs + sCorpo;
    else
      IdMsg.Subject = u"E-mail Automático"_qs;
    // The recipients come from the running application's schedule, not from the row read above.
    IdMsg.Recipients = TIdMessage::ListaEnderecos(apl.AgendDest());
    if (!Anexo.trimmed().isEmpty() && QFileInfo::exists(Anexo))
      IdMsg.Anexos << Anexo;
    QString sErro;
    if (!EnviaComConta(conta, IdMsg, sErro))
      throw std::runtime_error(sErro.toStdString());
  } catch (const std::exception& e) {
    // Names the attachment so the user can tell which report did not leave. An error raised while
    // writing this note is not caught here and reaches the caller.
    NotaFalhaEmail(vUsuarioRetorno, sAssuntoGeracaoAutom,
                   u"Ocorreu um erro ao enviar o relatório agendado "_qs + Anexo + u'\n' +
                       u"Abaixo seguem maiores detalhes sobre o ocorrido:"_qs + u'\n' + Mensagem(e));
  }
}

void TdmFuncoesGeraisServer::EnviaEmailsNFSe(const QStringList& pMensagem)
{
  QVariant vUsuarioRetorno;
  TLimpaMensagem limpa{IdMsg};
  try {
    const TContaEmail conta = ContaEmail(false);
    vUsuarioRetorno = conta.vUsuarioRetorno;
    const TAplicacao& apl = *pPvAplicacao;
    // Only a scheduled run sends it: outside one the numbers do not convert.
    pPvConexao->Consulta(
        u"SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA"_qs,
        {{u"Menu"_qs, NumeroAgenda(apl.MenuLoginAutomatico())},
         {u"Contador"_qs, NumeroAgenda(apl.ProcessoLoginAutomatico())}});
    IdMsg.Clear();
    IdMsg.ContentType = u"multipart/mixed"_qs;
    // Each entry of the list becomes one line of the body. This mail carries no attachment.
    IdMsg.Body = pMensagem.join(u"\r\n"_qs);
    IdMsg.FromAddress = conta.sRemetente;
    IdMsg.FromName = conta.sRemetente;
    IdMsg.ReplyTo = conta.sRemetente;
    IdMsg.Subject = u"E-mail Automático"_qs;
    IdMsg.Recipients = TIdMessage::ListaEnderecos(apl.AgendDest());
    QString sErro;
    if (!EnviaComConta(conta, IdMsg, sErro))
      throw std::runtime_error(sErro.toStdString());
  } catch (const std::exception& e) {
    // An error in the schedule numbers ends here too, so a call outside a scheduled run sends
    // nothing and only leaves the note, if the store has a return user.
    NotaFalhaEmail(vUsuarioRetorno, sAssuntoGeracaoAutom, sDetalhesAgendado + Mensagem(e));
  }
}

void TdmFuncoesGeraisServer::EnviaEmailsLocacao(const QString& Anexo, int /*Recibo*/, const QString& DataEmissao,
                                                QString& Retorno, const QString& NumeroNota,
                                                const QString& /*SerieNota*/, const QString& NomeCliente)
{
  // An empty Retorno after the call means the mail was sent, so text left by the caller must go
  // first.
  Retorno.clear();
  TLimpaMensagem limpa{IdMsg};
  try {
    // The NF-e account also brings the subject and the message template that are filled in below.
    const TContaEmail conta = ContaEmail(true);
    QString sCorpo = conta.sMensagem;
    // The template marks its line breaks with tags: "<@$><@#>" becomes a carriage return and a
    // line feed. They are replaced before the values go in, so a customer's name is not searched
    // for these tags.
    sCorpo.replace(u"<@#>"_qs, u"\n"_qs, Qt::CaseInsensitive);
    sCorpo.replace(u"<@$>"_qs, u"\r"_qs, Qt::CaseInsensitive);
    // The case of the placeholder does not matter: "Nota @numero_nota@" with number 125 gives
    // "Nota 125".
    sCorpo.replace(u"@NUMERO_NOTA@"_qs, NumeroNota, Qt::CaseInsensitive);
    sCorpo.replace(u"@DATA_EMISSAO@"_qs, DataEmissao, Qt::CaseInsensitive);
    // A rental has no carrier: only the customer's name goes in.
    sCorpo.replace(u"@NOME_CLIENTE@"_qs, NomeCliente, Qt::CaseInsensitive);
    IdMsg.Clear();
    IdMsg.ContentType = u"multipart/mixed"_qs;
    IdMsg.Body = sCorpo + u"\r\n"_qs;
    IdMsg.FromAddress = conta.sRemetente;
    IdMsg.FromName = conta.sRemetente;
    IdMsg.ReplyTo = conta.sRemetente;
    IdMsg.Subject = conta.sAssunto;
    IdMsg.Recipients = TIdMessage::ListaEnderecos(pPvAplicacao->AgendDest());
    // The path is attached without looking for the file on disk, while EnviaEmails leaves a
    // missing file out.
    if (!Anexo.trimmed().isEmpty())
      IdMsg.Anexos << Anexo;
    QString sErro;
    if (!EnviaComConta(conta, IdMsg, sErro))
      throw std::runtime_error(sErro.toStdString());
  } catch (const std::exception& e) {
    // The failure goes back to the caller in Retorno. No note is written to the return user here,
    // unlike in the other operations on the shared message.
    Retorno = u"Erro ao enviar e-mail do recibo de locação."_qs + u'\n' +
              u"Abaixo seguem maiores detalhes sobre o ocorrido:"_qs + u'\n' + Mensagem(e);
  }
}

QString TdmFuncoesGeraisServer::EnviaEmailVelmo(const QString& pEmail, const QString& pUrl, const QString& pAnexo,
                                                const QString& pNroOS, QIODevice* /*pFileStr*/, const QString& pTipo,
                                                const QString& pStatus)
{
  static const QString sAssuntoLink = u"Erro ao enviar e-mail de Pagamento via Link de Pagamento."_qs;
  // Returned empty when the mail was sent, otherwise with the reason. The caller has no other sign
  // of a failure.
  QString sResultado;
  QVariant vUsuarioRetorno;
  TLimpaMensagem limpa{IdMsg};
  try {
    const TContaEmail conta = ContaEmail(false);
    vUsuarioRetorno = conta.vUsuarioRetorno;
    const QString sHoje = QDate::currentDate().toString(u"dd/MM/yyyy"_qs);
    const QString sFantasia = pPvAplicacao->NomeFantasia();
    // Most lines already end in a line break and the join below adds another, so a blank line
    // follows each of them. A line without its own break, such as the one that announces the link,
    // is followed directly by the next.
    QStringList lstLinhas{u"Prezado(a) cliente,\r\n"_qs};
    QString sAssunto;
    // R tells the result of a payment and is the only type that uses pStatus. B sends the link for
    // parts, and any other value is treated as a service order.
    if (pTipo == u"R") {
      lstLinhas << u"O pagamento, do atentimento de número "_qs + pNroOS +
                       u" realizado em nossa concessionária, na data de "_qs + sHoje + u",\r\n"_qs
                << pStatus + u"\r\n"_qs;
      sAssunto = sFantasia + u" - Consulta Pagamento"_qs;
    } else if (pTipo == u"B") {
      lstLinhas << u"Segue em anexo link para pagamento do atentimento de número "_qs + pNroOS +
                       u" referente a(s) peça(s) orçados por nossa concessionária na data de "_qs + sHoje + u".\r\n"_qs
                << u"Para sua conferência, relacionamos o(s) item(ns) solicitado(s) na página que será aberta no "
                   "link.\r\n"_qs
                << u"Para conferência e proceder com o pagamento, clique no link abaixo : "_qs;
      sAssunto = sFantasia + u" - Link para pagamento de peças"_qs;
    } else {
      lstLinhas << u"Segue em anexo link para pagamento da Ordem de Serviço de número "_qs + pNroOS +
                       u" referente a serviços prestados por nossa concessionária na data de "_qs + sHoje + u".\r\n"_qs
                << u"Para sua conferência, enviamos a OS em anexo neste e-mail.\r\n"_qs
                << u"Para proceder com o pagamento, clique no link abaixo : "_qs;
      sAssunto = sFantasia + u" - Link para pagamento de serviços"_qs;
    }
    // The address and the trade name close the mail for every type, R included, so the link is the
    // last thing before the signature.
    lstLinhas << pUrl + u"\r\n"_qs << sFantasia;
    IdMsg.Clear();
    IdMsg.ContentType = u"text/plain; charset=iso-8859-1"_qs;
    IdMsg.Body = lstLinhas.join(u"\r\n"_qs);
    IdMsg.FromAddress = conta.sRemetente;
    IdMsg.FromName = conta.sRemetente;
    IdMsg.Recipients = TIdMessage::ListaEnderecos(pEmail);
    IdMsg.Subject = sAssunto;
    // With a file named the message is multipart/mixed; the text keeps its charset.
    if (!pAnexo.trimmed().isEmpty()) {
      IdMsg.ContentType = u"multipart/mixed"_qs;
      IdMsg.CharSet = u"iso-8859-1"_qs;
      // A named file that is not on disk leaves the message multipart but without an attachment,
      // and the mail still goes.
      if (QFileInfo::exists(pAnexo))
        IdMsg.Anexos << pAnexo;
    }
    QString sErro;
    // Handled on the spot instead of thrown: the sender's text is both returned and written in the
    // note.
    if (!EnviaComConta(conta, IdMsg, sErro)) {
      sResultado = sErro;
      NotaFalhaEmail(vUsuarioRetorno, sAssuntoLink, sDetalhesAgendado + sErro);
    }
  } catch (const std::exception& e) {
    sResultado = Mensagem(e);
    // An error in the note must not leave the method, or the caller would lose the reason already
    // kept in sResultado.
    try {
      NotaFalhaEmail(vUsuarioRetorno, sAssuntoLink, sDetalhesAgendado + sResultado);
    } catch (const std::exception&) {
      // The result already tells the caller.
    }
  }
  return sResultado;
}

// ---------------------------------------------------------------- client forwarders

void TFuncoesGeraisEmails::EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa,
                                           const QString& prevenda, const QString& PNrotitulo,
                                           const QString& pnroduplicata, double pvalor, const QDateTime& pdatapagto)
{
  // The server takes the date as text, so it is converted here and goes into the mail in that
  // form.
  pPvServidor->EnviaEmailPagar(PDestinatario, pempresa, prevenda, PNrotitulo, pnroduplicata, pvalor,
                               TdmFuncoesGeraisServer::DataHoraParaTexto(pdatapagto));
}

void TFuncoesGeraisEmails::EnviaEmailsLocacao(const QString& Anexo, int Recibo, const QDateTime& DataEmissao,
                                              QString& Retorno, const QString& NumeroNota, const QString& SerieNota,
                                              const QString& NomeCliente)
{
  // Retorno is passed by reference, so the server's error text reaches the caller directly.
  pPvServidor->EnviaEmailsLocacao(Anexo, Recibo, TdmFuncoesGeraisServer::DataHoraParaTexto(DataEmissao), Retorno,
                                  NumeroNota, SerieNota, NomeCliente);
}

QString TFuncoesGeraisEmails::EnviaEmailVelmo(const QString& pEmail, const QString& pUrl, const QString& pAnexo,
                                              const QString& pNroOS, const QString& pTipo, const QString& pStatus)
{
  // The copy lives in the shared temporary folder, where only the five newest copies are kept; it
  // holds a customer's service order, so it is private (CopiaPrivada): made fresh under a name
  // nobody could prepare (the time, then random letters), readable by its owner only.
  const QDir dirTemp(QDir::tempPath());
  // The X's are replaced by random letters when the file is opened, not here. Without an
  // attachment the copy is never filled and no file appears in the folder.
  QTemporaryFile Copia(
      dirTemp.filePath(u"OSTemp"_qs + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_qs) + u"XXXXXX.pdf"_qs));
  if (!pAnexo.isEmpty())
    CopiaPrivada(pAnexo, Copia);
  const QString sResultado = pPvServidor->EnviaEmailVelmo(pEmail, pUrl, pAnexo, pNroOS, &Copia, pTipo, pStatus);
  // Closed before the old copies are cleared, so this file is not held open during the sweep.
  Copia.close();
  // The pattern must keep matching the name built above, or the copies would pile up in the
  // temporary folder. The sweep also runs when the result reports that the mail was not sent.
  LimpaArquivosAntigos(dirTemp.filePath(u"OSTemp*.pdf"_qs), 5);
  return sResultado;
}
