// The general module's own HTML mail with the current dealership's sending settings, its body
// with the dealership's logo, and the address and name helpers of mail texts.
#include "modules/geral/Geral.h"

#include "modules/geral/EmailTrov.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/Texto.h"
#include "db/Conexao.h"

#include <QFileInfo>

// Only a blank starts a new word, so "ANA-MARIA DA SILVA" becomes "Ana-maria Da Silva". The loop
// may look back at text it has already changed because a change of case leaves blanks as blanks,
// and each character is replaced in place, so the length stays the same.
QString TdmGeralServer::CapitalizaNome(const QString& sNome)
{
  QString sResultado = sNome;
  for (qsizetype i = 0; i < sResultado.size(); ++i)
    sResultado[i] = i == 0 || sResultado.at(i - 1) == u' ' ? sResultado.at(i).toUpper() : sResultado.at(i).toLower();
  return sResultado;
}

// Failures thrown as std::exception while the settings are read, the message is built or the mail
// is sent end in one catch and come back as false. The caller gets no reason for the failure; the
// text goes to the return user instead.
bool TdmGeralServer::EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                                const QString& pAnexo, const QString& pEmailResposta, const QString& pEmailCopia,
                                const QString& pNomeConsultor)
{
  const TAplicacao& apl = *pPvAplicacao;
  TEmailTrovObject Email;
  Email.iPbEsperaConexao = iPbEsperaEmail;
  // Declared outside the try so that a failure after the query still knows whom to tell. If the
  // query itself throws, this stays invalid and no message is written.
  QVariant vUsuarioRetorno;
  QString sFalha;
  bool bEnviado = false;
  try {
    const TResultadoConsulta Revenda = pPvConexao->Consulta(
        QStringLiteral(" select GRE.*               from GER_REVENDA GRE                                 where "
                       "GRE.EMPRESA = :Empresa    and GRE.REVENDA = :Revenda"),
        {{QStringLiteral("Empresa"), apl.Empresa()}, {QStringLiteral("Revenda"), apl.Revenda()}});
    const auto texto = [&Revenda](const char* sCampo) { return Revenda.Texto(0, QLatin1String(sCampo)).trimmed(); };
    vUsuarioRetorno = Revenda.Valor(0, QStringLiteral("USUARIO_RETORNO"));
    const QString sConta = texto("USUARIO_EMAIL");
    const QString sSenha = DeCriptSenhaEmail(Revenda.Texto(0, QStringLiteral("SENHA_EMAIL")), sPbChaveSenhaEmail);
    const QString sServidor = texto("HOST_EMAIL");
    const int iPorta = Revenda.Inteiro(0, QStringLiteral("PORT_EMAIL"));
    // Zero or a negative number in the column counts as not set and becomes 10, while a stored 30
    // is used as it is.
    int iTempoLimite = Revenda.Inteiro(0, QStringLiteral("READTIMEOUT"));
    if (iTempoLimite <= 0)
      iTempoLimite = 10;
    const QString sAgenda = texto("EMAIL_AGENDA");

    TIdMessage Mensagem;
    Mensagem.Body = pMensagem;
    // The sender address is the dealership's own whoever writes the mail; the consultant gives
    // only the display name. An answer goes to that same address unless pEmailResposta names
    // another.
    Mensagem.FromAddress = sAgenda;
    Mensagem.FromName = pNomeConsultor.isEmpty() ? sAgenda : CapitalizaNome(pNomeConsultor);
    Mensagem.ReplyTo = pEmailResposta.isEmpty() ? sAgenda : pEmailResposta;
    // The copy goes into the blind list, so the recipients do not see who else received the mail.
    if (!pEmailCopia.isEmpty())
      Mensagem.BccList = TIdMessage::ListaEnderecos(pEmailCopia);
    Mensagem.Subject = pAssunto;
    Mensagem.Recipients = TIdMessage::ListaEnderecos(pDestinatario);
    // Checked before any sending starts. The throw lands in the catch below, so a wrong path stops
    // the whole mail instead of letting it go out without its file.
    if (!pAnexo.trimmed().isEmpty()) {
      if (!QFileInfo(pAnexo).isFile())
        throw std::runtime_error(QStringLiteral("Arquivo não encontrado: %1").arg(pAnexo).toStdString());
      Mensagem.Anexos.append(pAnexo);
    }

    // The stored "S" picks the route: Enviar365 gets the company, the dealership and the API
    // address, the other one the SSL and TLS choices.
    if (texto("UTILIZA_OFFICE_365") == u"S")
      bEnviado = Email.Enviar365(sServidor, sConta, sSenha, iPorta, Mensagem, iTempoLimite, apl.Empresa(),
                                 apl.Revenda(), apl.APITrovDMS());
    else
      bEnviado = Email.Enviar(sServidor, sConta, sSenha, iPorta, texto("UTILIZA_SSL_EMAIL") == u"S", Mensagem,
                              iTempoLimite, texto("REQUER_TLS_EMAIL") == u"S");
    if (!bEnviado)
      sFalha = Email.MensagemErro;
  } catch (const std::exception& e) {
    bEnviado = false;
    sFalha = QString::fromUtf8(e.what());
  }
  // A mail that did not go out is told to the dealership's return user.
  if (!bEnviado && vUsuarioRetorno.isValid() && !vUsuarioRetorno.isNull()) {
    try {
      GravaMensagem(0, vUsuarioRetorno.toInt(), QStringLiteral("Erro ao enviar e-mail"), sFalha);
    } catch (const std::exception&) {
      // The caller learns of the failure from the result.
    }
  }
  return bEnviado;
}

// The picture travels inside the HTML as base64 text, so the mail needs no extra file for it.
// pConteudo goes in as it stands and may hold markup. Without a dealership row the image tag is
// still written, with no data.
QString TdmGeralServer::RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo)
{
  const auto linha =
      PrimeiraLinha(QStringLiteral("select LOGOMARCA  FROM GER_REVENDA  WHERE EMPRESA = :P1   AND REVENDA = :P2"),
                    {pEmpresa, pRevenda});
  const QByteArray baLogo = linha ? linha->at(0).toByteArray() : QByteArray();
  return QStringLiteral("<html><body>") + pConteudo + QStringLiteral("<h1> </h1>") +
         QStringLiteral("<img src=\"data:image/jpeg;base64, ") + Base64Mime(baLogo) + QStringLiteral("\">") +
         QStringLiteral("</body></html>");
}

QString TGeralEmail::RemoveCaracterEspecialEmail(const QString& Email)
{
  static const QString sPermitidos = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_.@-");
  QString sResultado;
  for (const QChar c : Email) {
    const bool bLetraSimples = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const QChar cMaiuscula = bLetraSimples ? c.toUpper() : c;
    if (sPermitidos.contains(cMaiuscula))
      sResultado += c;
  }
  return sResultado;
}
