// The HTML mailings built from lists that the calling windows prepare: the storage-return
// reminder to each salesperson and the receivable titles to each customer, with the boleto
// PDFs attached and the banks' payment links; the titles of a mail that left are marked as
// e-mailed. Values from the lists and the database are escaped into the HTML; the templates
// are the dealership's own HTML.

#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "db/Conexao.h"
#include "modules/geral/GeralServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace {

// The frame stops at </head>; MensagemHTML adds the body around the content. The class rvts1
// defined here is what turns header cells and names bold, so renaming it means changing
// CelulaCabecalho and Negrito too.
const QString sMolduraHTML =
    u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html><head><title></title>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "<style type=\"text/css\"><!--\r\n"
    "body {\r\n  margin: 5px 5px 5px 5px;\r\n  background-color: #ffffff;\r\n}\r\n"
    "hr { color: #000000; }\r\n"
    "body, table, span.rvts0 {\r\n  font-size: 10pt;\r\n  font-family: 'Arial', 'Helvetica', sans-serif;\r\n"
    "  font-style: normal;\r\n  font-weight: normal;\r\n  color: #000000;\r\n  text-decoration: none;\r\n}\r\n"
    "span.rvts1 { font-weight: bold; }\r\n"
    "p,ul,ol {\r\n  text-align: left;\r\n  text-indent: 0px;\r\n  padding: 0px 0px 0px 0px;\r\n"
    "  margin: 0px 0px 0px 0px;\r\n}\r\n"
    "--></style>\r\n"
    "</head>"_qs;

const QString sEstiloCelula = u"style=\"border-color: #000000; border-style: solid; padding: 1px;\""_qs;

// The storage reminder's body; <NOME_VENDEDOR> and <RELACAO_NOTAS> are filled per salesperson.
const QString sModeloArmazenagem = u"Prezado(a) <NOME_VENDEDOR>,\r\n"
                                   "As notas fiscais de armazenagem abaixo devem retornar até a data indicada:\r\n"
                                   "<RELACAO_NOTAS>\r\n"
                                   "Verifique o retorno das mercadorias junto aos clientes."_qs;

// Needed for every value put into markup: a name such as A & B <C> would otherwise be read as tags
// and entities.
QString Html(const QString& s) { return s.toHtmlEscaped(); }

// Uses the application's default locale, so 1234.5 reads 1.234,50 under a Brazilian one. A null
// value converts to 0 and is shown as zero with two decimals.
QString DinheiroDoValor(const QVariant& v) { return QLocale().toString(v.toDouble(), 'f', 2); }

// The label goes in unescaped, so callers can pass entities such as T&#237;tulo. Pass only fixed
// text here; values from data belong in Celula, which escapes.
QString CelulaCabecalho(const char* sRotulo, int iLargura)
{
  return u"<td width=%1 valign=top %2><p align=center><span class=rvts1>%3</span></p></td>"_qs.arg(iLargura).arg(
      sEstiloCelula, QLatin1String(sRotulo));
}

// Takes plain text and escapes it itself, so callers must not escape beforehand. The three
// arguments are substituted in a single call, so a %1 inside a customer's name stays as typed.
QString Celula(const QString& sTexto, bool bDireita = false)
{
  return u"<td width=115 valign=top %1><p align=%2>%3</p></td>"_qs.arg(
      sEstiloCelula, bDireita ? u"right"_qs : u"center"_qs, Html(sTexto));
}

// Leaves the div and table open; each caller appends sFechaTabela after its last row. The markup
// has no line breaks, because MensagemHTML would cut the table into paragraphs at them.
QString AbreTabela()
{
  return u"<div><table border=1 cellpadding=1 cellspacing=2 "
         "style=\"border-color: #000000; border-style: solid; border-spacing: 2px;\">"_qs;
}

const QString sFechaTabela = u"</table></div>"_qs;

// The name is escaped here because the result is pasted into the template as finished HTML.
QString Negrito(const QString& sNome) { return u"<span class=rvts1><b>"_qs + Html(sNome) + u"</span></b>"_qs; }

} // namespace

// ---------------------------------------------------------------- senders

namespace {

// The HTML message of both mailings: the frame, one paragraph per line of the content.
TIdMessage MensagemHTML(const QString& pAssunto, const QString& pConteudo, const QString& pDestinatarios,
                        const QString& pEmailUsuario)
{
  QString sConteudo = pConteudo;
  // Pairs are turned into <br> before the split, which would otherwise cut at both characters and
  // add an empty paragraph. So "A\r\nB\nC" gives two paragraphs, A<br>B and C. The content is not
  // escaped here: it is already HTML, and its values must arrive escaped.
  sConteudo.replace(u"\r\n"_qs, u"<br>"_qs);
  QStringList lstPartes{sMolduraHTML, u"<body>"_qs};
  for (const QString& sLinha : sConteudo.split(QRegularExpression(u"\r|\n"_qs)))
    lstPartes << u"<p>"_qs + sLinha + u"</p><br>"_qs;
  lstPartes << u"</body></html>"_qs;
  // The sender fields are left empty for the two callers, which fill them differently; replies go
  // to the user's address in both cases.
  TIdMessage msg;
  msg.ContentType = u"text/html"_qs;
  msg.Body = lstPartes.join(u"\r\n"_qs);
  msg.Recipients = TIdMessage::ListaEnderecos(pDestinatarios);
  msg.ReplyTo = pEmailUsuario;
  msg.Subject = pAssunto;
  return msg;
}

} // namespace

bool TdmFuncoesGeraisServer::EnviaEmailsarmazenagem(const QString& pAssunto, const QString& pConteudo,
                                                    const QString& pEmailUsuario, const QString& pDestinatarios)
{
  try {
    const TContaEmail conta = ContaEmail(false);
    // Pending window events run here, before the message is built, so handlers of the calling
    // window may execute in the middle of a mailing.
    QCoreApplication::processEvents();
    TIdMessage msg = MensagemHTML(pAssunto, pConteudo, pDestinatarios, pEmailUsuario);
    // The message goes out under the address passed in, unlike the titles mailing, which uses the
    // account's own sender address.
    msg.FromAddress = pEmailUsuario;
    msg.FromName = pEmailUsuario;
    QString sErro;
    // The error text is dropped: the caller learns of a failure only through false, as it does for
    // an exception.
    return EnviaComConta(conta, msg, sErro);
  } catch (const std::exception&) {
    return false;
  }
}

bool TdmFuncoesGeraisServer::EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo,
                                                       const QString& pEmailUsuario, const QString& pDestinatarios,
                                                       const TPacoteDados& pArquivos, bool pEnvUsuario)
{
  // Declared outside the try so that the handler can still pass it to NotaFalhaEmail. It stays
  // invalid when reading the account is what failed.
  QVariant vUsuarioRetorno;
  try {
    const TContaEmail conta = ContaEmail(false);
    vUsuarioRetorno = conta.vUsuarioRetorno;
    QCoreApplication::processEvents();
    TIdMessage msg = MensagemHTML(pAssunto, pConteudo, pDestinatarios, pEmailUsuario);
    // The mail leaves from the account's address and shows the user's address as the sender's
    // name; ReplyTo brings the answers back to the user.
    msg.FromAddress = conta.sRemetente;
    msg.FromName = pEmailUsuario;
    if (pEnvUsuario)
      msg.CCList = TIdMessage::ListaEnderecos(pEmailUsuario);
    // The boletos are written under their base names into a folder of this mail only, removed
    // with it.
    QTemporaryDir dirAnexos;
    // The folder matters only when there is something to attach; a mail without boletos is sent
    // even if the folder could not be created.
    if (pArquivos.Linhas() > 0 && !dirAnexos.isValid())
      throw std::runtime_error(u"Não foi possível criar a pasta temporária dos anexos."_qs.toStdString());
    for (int i = 0; i < pArquivos.Linhas(); ++i) {
      // Only the last part of the name is kept, so a PDF_NOME such as a/b.pdf is written as b.pdf
      // directly inside the temporary folder.
      const QString sNome = QFileInfo(ValorPacote(pArquivos, i, u"PDF_NOME"_qs).toString().trimmed()).fileName();
      // These names denote no file, so the row is passed over and the mail goes on without it.
      if (sNome.isEmpty() || sNome == u"." || sNome == u"..")
        continue;
      // A boleto that is not written whole is not sent: the mail fails and its titles stay unmarked.
      const QString sArquivo = dirAnexos.filePath(sNome);
      QString sErro;
      if (!SubstituiArquivo(sArquivo, ValorPacote(pArquivos, i, u"PDF_BOLETO"_qs).toByteArray(), &sErro))
        throw std::runtime_error(sErro.toStdString());
      // Rows with the same PDF_NOME share one path, which is listed once.
      if (!msg.Anexos.contains(sArquivo))
        msg.Anexos << sArquivo;
    }
    QString sErro;
    // A refused sending is thrown so that it takes the same path as other failures: the notice
    // below, then false. This must happen inside the block, while dirAnexos and the attached files
    // still exist.
    if (!EnviaComConta(conta, msg, sErro))
      throw std::runtime_error(sErro.toStdString());
    return true;
  } catch (const std::exception& e) {
    // The titles of a mail that did not leave stay unmarked.
    try {
      // The notice has its own try so that a failure while reporting cannot escape from a method
      // whose callers expect only true or false.
      NotaFalhaEmail(vUsuarioRetorno, u"Erro ao enviar e-mail de geração autom."_qs,
                     u"Ocorreu um erro ao enviar o relatório agendado "_qs + u'\n' +
                         u"Abaixo seguem maiores detalhes sobre o ocorrido:"_qs + u'\n' + QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
      // The result tells the caller.
    }
    return false;
  }
}

// ---------------------------------------------------------------- storage reminder

void TdmFuncoesGeraisServer::PreparaEmailarmazenagem(const TPacoteDados& pcdsPvAux)
{
  const QString sAssunto = u" Verificar prazo de retornos de armazenagem"_qs;
  QVariant vAnterior;
  // One mail per run of equal CODVENDEDOR, so the list must come grouped by salesperson: 7, 7, 9
  // gives two mails, while 7, 9, 7 would mail salesperson 7 twice, each time with all the
  // invoices.
  for (int i = 0; i < pcdsPvAux.Linhas(); ++i) {
    const QVariant vVendedor = ValorPacote(pcdsPvAux, i, u"CODVENDEDOR"_qs);
    // The test on i lets the first row through even when its code is empty, which would otherwise
    // equal the still empty vAnterior.
    if (i > 0 && vVendedor.toString() == vAnterior.toString())
      continue;
    vAnterior = vVendedor;
    QString sCorpo = sModeloArmazenagem;
    // The inserted name is escaped, so it cannot itself contain a tag that the later replacement
    // of <RELACAO_NOTAS> would match.
    sCorpo.replace(u"<NOME_VENDEDOR>"_qs, Negrito(ValorPacote(pcdsPvAux, i, u"VENDEDOR"_qs).toString()),
                   Qt::CaseInsensitive);
    QString sTabela = AbreTabela() + u"<tr valign=top>"_qs + CelulaCabecalho("T&#237;nota", 115) +
                      CelulaCabecalho("serie", 134) + CelulaCabecalho("nome", 134) +
                      CelulaCabecalho("Data de Vencimento", 137) + CelulaCabecalho("Valor", 126) + u"</tr>"_qs;
    // Every invoice of the salesperson, wherever it stands in the list.
    for (int j = 0; j < pcdsPvAux.Linhas(); ++j) {
      if (ValorPacote(pcdsPvAux, j, u"CODVENDEDOR"_qs).toString() != vVendedor.toString())
        continue;
      const auto texto = [&](const char* sCampo) {
        return ValorPacote(pcdsPvAux, j, QLatin1String(sCampo)).toString();
      };
      sTabela += u"<tr valign=top>"_qs + Celula(texto("NUMERO_NOTA_FISCAL")) + Celula(texto("SERIE_NOTA_FISCAL")) +
                 Celula(texto("NOME_CLIENTE")) + Celula(texto("DTA_DEVOLUCAO")) +
                 Celula(DinheiroDoValor(ValorPacote(pcdsPvAux, j, u"TOT_NOTA_FISCAL"_qs)), true) + u"</tr>"_qs;
    }
    sTabela += sFechaTabela;
    sCorpo.replace(u"<RELACAO_NOTAS>"_qs, sTabela, Qt::CaseInsensitive);

    const TResultadoConsulta r = pPvConexao->Consulta(
        u"select GER_USUARIO.EMAIL from FAT_VENDEDOR, GER_USUARIO"
        " where FAT_VENDEDOR.VENDEDOR = :VENDEDOR and GER_USUARIO.USUARIO = FAT_VENDEDOR.USUARIO"_qs,
        {{u"VENDEDOR"_qs, vVendedor}});
    QStringList lstEnderecos;
    for (qsizetype k = 0; k < r.Quantidade(); ++k)
      if (!r.Texto(k, u"EMAIL"_qs).trimmed().isEmpty())
        lstEnderecos << r.Texto(k, u"EMAIL"_qs).trimmed();
    // A salesperson without an address gets no mail. The result is ignored, so one failed reminder
    // does not keep the following ones from being tried.
    if (!lstEnderecos.isEmpty())
      EnviaEmailsarmazenagem(sAssunto, sCorpo, lstEnderecos.join(u';'), lstEnderecos.join(u';'));
  }
}

// ---------------------------------------------------------------- receivable titles

bool TdmFuncoesGeraisServer::ValidaDadosLinkBoleto(const TPacoteDados& pcdsPvAux, int pCliente)
{
  // Stops at the customer's first title whose bank has a link text. The answer covers the whole
  // mail, since it decides whether the table gets the bank columns.
  for (int i = 0; i < pcdsPvAux.Linhas(); ++i) {
    // A null BANCO also converts to 0, so titles without a bank are skipped before the query.
    if (ValorPacote(pcdsPvAux, i, u"CLIENTE"_qs).toInt() != pCliente ||
        ValorPacote(pcdsPvAux, i, u"BANCO"_qs).toInt() == 0)
      continue;
    const TResultadoConsulta r =
        pPvConexao->Consulta(u"select LINKBOLETO_NOMEBANCO, LINKBOLETO_URLBANCO, LINKBOLETO_INSTRUCAO from FIN_BANCO"
                             " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and BANCO = :BANCO"_qs,
                             {{u"EMPRESA"_qs, ValorPacote(pcdsPvAux, i, u"EMPRESA"_qs)},
                              {u"REVENDA"_qs, ValorPacote(pcdsPvAux, i, u"REVENDA"_qs)},
                              {u"BANCO"_qs, ValorPacote(pcdsPvAux, i, u"BANCO"_qs)}});
    // One filled field is enough: a bank with only an instruction still counts.
    // PreparaEmailTitulosReceber applies the same test to each title, and the two must stay alike,
    // or bank data would be gathered without columns to show it.
    if (!r.Vazio() &&
        (!r.Texto(0, u"LINKBOLETO_NOMEBANCO"_qs).isEmpty() || !r.Texto(0, u"LINKBOLETO_URLBANCO"_qs).isEmpty() ||
         !r.Texto(0, u"LINKBOLETO_INSTRUCAO"_qs).isEmpty()))
      return true;
  }
  return false;
}

void TdmFuncoesGeraisServer::PreparaEmailTitulosReceber(const TPacoteDados& pcdsPvAux, bool pEnvUsuario,
                                                        bool pSenhaBoleto)
{
  const TAplicacao& apl = *pPvAplicacao;
  // Subject and template come from the company and branch in use, not from those of the titles, so
  // all mails of one run share them.
  const TResultadoConsulta param =
      pPvConexao->Consulta(u"select EMAIL_TITULOS_ASSUNTO, EMAIL_TITULOS_CONTEUDO from FIN_PARAMETRO"
                           " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
                           {{u"EMPRESA"_qs, apl.Empresa()}, {u"REVENDA"_qs, apl.Revenda()}});
  const QString sAssunto = param.Texto(0, u"EMAIL_TITULOS_ASSUNTO"_qs);
  const QString sModelo = param.Texto(0, u"EMAIL_TITULOS_CONTEUDO"_qs);
  const QString sEmailUsuario =
      pPvConexao
          ->Consulta(u"select EMAIL from GER_USUARIO where USUARIO = :USUARIO"_qs, {{u"USUARIO"_qs, apl.Usuario()}})
          .Texto(0, u"EMAIL"_qs)
          .trimmed();

  // Starting at 0 passes over leading rows without a customer, as a null CLIENTE converts to 0.
  int iAnterior = 0;
  for (int i = 0; i < pcdsPvAux.Linhas(); ++i) {
    const int iCliente = ValorPacote(pcdsPvAux, i, u"CLIENTE"_qs).toInt();
    // As in the storage reminder, only neighbouring rows are compared, so the list must be grouped
    // by customer to give each one a single mail.
    if (iCliente == iAnterior)
      continue;
    iAnterior = iCliente;
    // The same row numbers serve the table, the attachments and the final update, so the titles
    // marked are exactly those listed in the mail.
    const auto linhasDoCliente = [&] {
      QList<int> l;
      for (int j = 0; j < pcdsPvAux.Linhas(); ++j)
        if (ValorPacote(pcdsPvAux, j, u"CLIENTE"_qs).toInt() == iCliente)
          l << j;
      return l;
    }();

    const bool bLinks = ValidaDadosLinkBoleto(pcdsPvAux, iCliente);
    // A single partly paid title brings the column in for the whole table: with titles of 500 and
    // 300 and balances of 500 and 120, both rows show their balance.
    bool bSaldo = false;
    for (int j : linhasDoCliente)
      bSaldo = bSaldo || ValorPacote(pcdsPvAux, j, u"SALDO"_qs).toDouble() !=
                             ValorPacote(pcdsPvAux, j, u"VAL_TITULO"_qs).toDouble();

    QString sTabela = AbreTabela() + u"<tr valign=top>"_qs + CelulaCabecalho("T&#237;tulo", 115) +
                      CelulaCabecalho("Parcela", 134) + CelulaCabecalho("Data de Vencimento", 137) +
                      CelulaCabecalho("Valor", 126);
    // The optional header cells depend on bSaldo and bLinks exactly as the row cells below do;
    // changing one side alone shifts the columns.
    if (bSaldo)
      sTabela += CelulaCabecalho("Saldo", 126);
    if (bLinks)
      sTabela += CelulaCabecalho("Nome do Banco", 300) + CelulaCabecalho("Nosso N&#250;mero/DV", 115);
    sTabela += u"</tr>"_qs;

    QString sCorpo = sModelo;
    sCorpo.replace(u"<NOME_CLIENTE>"_qs, Negrito(ValorPacote(pcdsPvAux, i, u"NOME"_qs).toString()),
                   Qt::CaseInsensitive);
    // This only adds the explanation to the text; no password is set on the PDFs here. In the
    // example the digits are 12345678909, whose last four are 8909.
    if (pSenhaBoleto)
      sCorpo += u"<br><hr>"_qs +
                u"Para conferir a Fatura em anexo, no campo senha, é necessário digitar os 4 últimos dígitos do "
                "seu CPF ou CGC. "_qs +
                u"Por exemplo, para o CPF 123.456.789-09 a senha é 8909."_qs +
                u" Caso não consiga abrir, entre em contato com nossa revenda."_qs;

    TPacoteDados anexos;
    // The values are pushed row by row in this field order, PDF first and name second; both pushes
    // below must keep to it.
    anexos.lCampos = {TFieldDef{u"PDF_BOLETO"_qs, ftBlob}, TFieldDef{u"PDF_NOME"_qs, ftString, 50}};
    struct TBanco
    {
      QString sNome, sUrl, sInstrucao;
    };
    std::map<int, TBanco> mapBancos; // kept in bank order
    for (int j : linhasDoCliente) {
      const auto valor = [&](const char* sCampo) { return ValorPacote(pcdsPvAux, j, QLatin1String(sCampo)); };
      // Both stay empty for a title without a bank or link texts, which still gets its two cells
      // when the columns exist.
      QString sNomeBanco, sReferencia;
      if (valor("BANCO").toInt() != 0) {
        const TResultadoConsulta banco = pPvConexao->Consulta(
            u"select LINKBOLETO_NOMEBANCO, LINKBOLETO_URLBANCO, LINKBOLETO_INSTRUCAO from FIN_BANCO"
            " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and BANCO = :BANCO"_qs,
            {{u"EMPRESA"_qs, valor("EMPRESA")}, {u"REVENDA"_qs, valor("REVENDA")}, {u"BANCO"_qs, valor("BANCO")}});
        const TBanco b{banco.Texto(0, u"LINKBOLETO_NOMEBANCO"_qs), banco.Texto(0, u"LINKBOLETO_URLBANCO"_qs),
                       banco.Texto(0, u"LINKBOLETO_INSTRUCAO"_qs)};
        if (!banco.Vazio() && (!b.sNome.isEmpty() || !b.sUrl.isEmpty() || !b.sInstrucao.isEmpty())) {
          // emplace keeps the first entry for a number, so ten titles of one bank produce one
          // block of payment instructions below the table.
          mapBancos.emplace(valor("BANCO").toInt(), b);
          sNomeBanco = b.sNome;
          // Number 1234 with digit 5 is shown as 1234/5; without a number the cell stays empty
          // instead of showing a lone slash.
          if (!valor("NOSSONUMERO").toString().isEmpty())
            sReferencia = valor("NOSSONUMERO").toString() + u'/' + valor("DV_NOSSO_NUMERO").toString();
        }
      }
      sTabela += u"<tr valign=top>"_qs + Celula(valor("TITULO").toString()) + Celula(valor("DUPLICATA").toString()) +
                 Celula(valor("DTA_VENCIMENTO").toString()) + Celula(DinheiroDoValor(valor("VAL_TITULO")), true);
      if (bSaldo)
        sTabela += Celula(DinheiroDoValor(valor("SALDO")), true);
      if (bLinks)
        sTabela += Celula(sNomeBanco) + Celula(sReferencia);
      sTabela += u"</tr>"_qs;
      // A title without a stored PDF is still listed in the table and marked later; it just adds
      // no attachment.
      if (valor("PDF_BOLETO").isValid() && !valor("PDF_BOLETO").isNull()) {
        anexos.vValores.push_back(valor("PDF_BOLETO"));
        // Title 1024 with instalment 1 is attached as CR-1024-1.pdf.
        anexos.vValores.push_back(u"CR-"_qs + valor("TITULO").toString() + u'-' + valor("DUPLICATA").toString() +
                                  u".pdf"_qs);
      }
    }
    sTabela += sFechaTabela;
    // The address is written as escaped text, not as an anchor.
    if (bLinks)
      for (const auto& [iBanco, b] : mapBancos)
        sTabela += u"<br />"_qs + Html(b.sUrl) + u"<br />"_qs + Html(b.sInstrucao) + u"<br />"_qs;
    sCorpo.replace(u"<RELACAO_TITULOS>"_qs, sTabela, Qt::CaseInsensitive);

    // The addresses registered for this kind of mail come first. Only when none is filled does the
    // customer's work address serve, and after it the home address.
    const TResultadoConsulta emails = pPvConexao->Consulta(
        u"select E_MAIL from FAT_CLIENTE_EMAIL where CLIENTE = :CLIENTE and RECEBE_EMAIL_TITULOS_RECEBER = 'S'"_qs,
        {{u"CLIENTE"_qs, iCliente}});
    QStringList lstDestinos;
    for (qsizetype k = 0; k < emails.Quantidade(); ++k)
      if (!emails.Texto(k, u"E_MAIL"_qs).trimmed().isEmpty())
        lstDestinos << emails.Texto(k, u"E_MAIL"_qs).trimmed();
    QString sDestinos = lstDestinos.join(u';');
    if (sDestinos.isEmpty()) {
      const TResultadoConsulta cli =
          pPvConexao->Consulta(u"select E_MAIL_TRABALHO, E_MAIL_CASA from FAT_CLIENTE where CLIENTE = :CLIENTE"_qs,
                               {{u"CLIENTE"_qs, iCliente}});
      sDestinos = cli.Texto(0, u"E_MAIL_TRABALHO"_qs).trimmed();
      if (sDestinos.isEmpty())
        sDestinos = cli.Texto(0, u"E_MAIL_CASA"_qs).trimmed();
    }
    // Without an address nothing is sent, and the customer's titles stay unmarked.
    if (sDestinos.isEmpty())
      continue;
    // A failure affects this customer alone: the update is skipped and the loop goes on to the
    // next one.
    if (!EnviaEmailsTitulosReceber(sAssunto, sCorpo, sEmailUsuario, sDestinos, anexos, pEnvUsuario))
      continue;
    // Taken once, so all titles of one mail carry the same sending time.
    const QDateTime dtEnvio = QDateTime::currentDateTime();
    // Runs only after the mail was accepted for sending. Company and branch come from each row,
    // since a customer's titles may belong to several; TIPO limits the update to the CR entries.
    for (int j : linhasDoCliente)
      ExecutaComando(Sds(u"sdsAux"_qs),
                     u"update FIN_TITULO set ENVIADO_EMAIL_AUTOMATICO = 'S', DTA_ENVIO_EMAIL_AUTOMATICO = :DATA"
                     " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and TITULO = :TITULO"
                     "   and DUPLICATA = :DUPLICATA and CLIENTE = :CLIENTE and TIPO = 'CR'"_qs,
                     {{u"DATA"_qs, dtEnvio},
                      {u"EMPRESA"_qs, ValorPacote(pcdsPvAux, j, u"EMPRESA"_qs)},
                      {u"REVENDA"_qs, ValorPacote(pcdsPvAux, j, u"REVENDA"_qs)},
                      {u"TITULO"_qs, ValorPacote(pcdsPvAux, j, u"TITULO"_qs)},
                      {u"DUPLICATA"_qs, ValorPacote(pcdsPvAux, j, u"DUPLICATA"_qs).toString()},
                      {u"CLIENTE"_qs, iCliente}});
  }
}
