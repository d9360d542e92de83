// Payment of counter attendances and workshop orders: the entries that go through the
// dealership's card terminals (POS-connected conditions), whether they are all paid, the
// zero-value condition block, the online payment page and the minimum margins of a user.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"

#include "modules/geral/DadosExternalLogin.h"
#include "modules/geral/credito/CreditoSQL.h"
#include "modules/geral/credito/EsperaPagamento.h"
#include "modules/geral/credito/PagamentoQRTrov.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/Processo.h"
#include "app/RequisicaoREST.h"
#include "app/Texto.h"
#include "db/Conexao.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

// The kind of attendance: "B" counter, "O" workshop order, anything else none.
QChar Tipo(const QString& sTipoAtendimento)
{
  // Only the first character decides, in either case: "b" and "B1" both give 'B'. An empty text
  // gives the null QChar, which matches neither kind, so the callers take their fallback answer.
  return sTipoAtendimento.isEmpty() ? QChar() : sTipoAtendimento.front().toUpper();
}

// An entry of alias FP whose condition goes through the card terminals: one of the dealership's
// two terminal conditions while it uses them, or a condition registered as a card payment.
const char* const sCondicaoPos =
    " and ((coalesce(GR.USA_POSCONECT, 'N') = 'S'"
    " and (FP.CONDICAO = GR.CONDICAO_PAGCRE_POSCONECT or FP.CONDICAO = GR.CONDICAO_PAGDEB_POSCONECT))"
    " or exists (select 1 from FIN_REF_PAGTO_CARTAO RPC where RPC.EMPRESA = FP.EMPRESA"
    " and RPC.REVENDA = FP.REVENDA and RPC.CONDICAO = FP.CONDICAO))";
// An inner join, so an entry whose dealership has no row in GER_REVENDA drops out of every
// statement built with it. It also brings in the alias GR that sCondicaoPos reads, so the two go
// together.
const char* const sRevenda = " join GER_REVENDA GR on GR.EMPRESA = FP.EMPRESA and GR.REVENDA = FP.REVENDA";
// The work orders of the contact.
const char* const sOrdensDoContato =
    " and FP.NRO_OS in (select OS.NRO_OS from OFI_ORDEM_SERVICO OS"
    " where OS.EMPRESA = :Empresa and OS.REVENDA = :Revenda and OS.CONTATO = :Contato)";

// The POS-connected entries (distinct) of the counter attendance or of the work orders chosen by
// sOrdens, with the columns that match them to their payment item.
QString EntradasPos(QChar cTipo, const QString& sOrdens)
{
  // The counter is narrowed by contact and ignores sOrdens. CondicoesPosConnectPagamentoCompleto
  // joins on columns selected here, so they must stay in the list; as the select is distinct, the
  // list also settles which rows count as one entry.
  if (cTipo == u'B')
    return QStringLiteral("select distinct FP.EMPRESA, FP.REVENDA, FP.CONTATO, FP.ORIGEM, FP.CONDICAO, FP.NRO_DIAS,"
                          " FP.ORDEM, FP.VALOR, FP.CONTADOR from OFI_FORMA_PAGAMENTO FP") +
           QString::fromLatin1(sRevenda) +
           QStringLiteral(" where FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda and FP.CONTATO = :Contato"
                          " and FP.ORIGEM = 'P'") +
           QString::fromLatin1(sCondicaoPos);
  // The contact is not part of this filter: sOrdens has to narrow the orders, to one NRO_OS or to
  // those of the contact. Without it the statement would take the whole dealership's entries of
  // that service type.
  return QStringLiteral("select distinct FP.EMPRESA, FP.REVENDA, FP.NRO_OS, FP.TIPO_SERVICO_OS, FP.ORIGEM,"
                        " FP.CONDICAO, FP.NRO_DIAS, FP.VALOR from OFI_FORMA_PAGAMENTO_OS FP") +
         QString::fromLatin1(sRevenda) +
         QStringLiteral(" where FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda and FP.ORIGEM = 'G'"
                        " and FP.TIPO_SERVICO_OS = :TipoServicoOS") +
         sOrdens + QString::fromLatin1(sCondicaoPos);
}

QVariantMap Valores(int iEmpresa, int iRevenda, int iContato, const QString& sTipoServicoOS, int iNroOS = 0)
{
  return {{QStringLiteral("Empresa"), iEmpresa},
          {QStringLiteral("Revenda"), iRevenda},
          {QStringLiteral("Contato"), iContato},
          {QStringLiteral("TipoServicoOS"), sTipoServicoOS},
          {QStringLiteral("NroOS"), iNroOS}};
}

// Only the values the statement names.
QVariantMap SoDoTexto(const QString& sSQL, const QVariantMap& mValores)
{
  QVariantMap m;
  // The test looks for a substring, so ":Contato" would also be found inside a longer name that
  // starts with it. None of the names in Valores begins another, and a new one has to keep to
  // that, or a value the text does not name would be passed along.
  for (auto it = mValores.cbegin(); it != mValores.cend(); ++it)
    if (sSQL.contains(u':' + it.key(), Qt::CaseInsensitive))
      m.insert(it.key(), it.value());
  return m;
}

} // namespace

// Answers true unless a row shows that the zero value may pass. That row needs TIPO 'E' with
// SUBTIPO_TRANSACAO 'D', BLOQUEAR_OS_ZERADA at 'N', and original movements whose totals less
// discounts come to 0, such as 150 less 150. With no original movement both sums coalesce to 0, so
// that last condition holds too.
bool TdmGeralServer::BloqueiaCondicaoZerada(int pContato)
{
  TConsultaSds q(Sds(QStringLiteral("sdsAux")));
  return !q.PrimeiraLinha(
      QStringLiteral("select FMC.CONTATO from FAT_MOVIMENTO_CAPA FMC"
                     " join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                     " join OFI_PARAMETRO OP on OP.EMPRESA = FMC.EMPRESA and OP.REVENDA = FMC.REVENDA"
                     " where FMC.EMPRESA = :Empresa and FMC.REVENDA = :Revenda and FMC.CONTATO = :Contato"
                     " and FTT.TIPO = 'E' and FTT.SUBTIPO_TRANSACAO = 'D' and OP.BLOQUEAR_OS_ZERADA = 'N'"
                     " and (select coalesce(sum(ORI.TOT_NOTA_FISCAL), 0) - coalesce(sum(ORI.VALDESCONTO), 0)"
                     " from FAT_MOVIMENTO_CAPA ORI where ORI.EMPRESA = FMC.EMPRESA and ORI.REVENDA = FMC.REVENDA"
                     " and ORI.FATOPERACAO = FMC.FATOPERACAO_ORIGINAL) = 0"),
      {{QStringLiteral("Empresa"), pPvAplicacao->Empresa()},
       {QStringLiteral("Revenda"), pPvAplicacao->Revenda()},
       {QStringLiteral("Contato"), pContato}});
}

// ---- client half

double TGeralCredito::ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato,
                                                           const QString& pTipoAtendimento,
                                                           const QString& /*pTiposervicoOS*/)
{
  // Sums the entries that stay outside the terminals; for the workshop it takes all orders of the
  // contact, whatever their service type. The coalesce to -1 in the filter matters because a
  // comparison with a null condition is never true in SQL and would drop every row.
  const QChar cTipo = Tipo(pTipoAtendimento);
  if (cTipo != u'B' && cTipo != u'O')
    return 0;
  // A dealership without terminal conditions leaves every entry to count.
  const QString sSQL =
      (cTipo == u'B'
           ? QStringLiteral("select sum(FP.VALOR) SOMA from OFI_FORMA_PAGAMENTO FP") + QString::fromLatin1(sRevenda) +
                 QStringLiteral(" where FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda"
                                " and FP.CONTATO = :Contato and FP.ORIGEM = 'P'")
           : QStringLiteral("select sum(FP.VALOR) SOMA from OFI_FORMA_PAGAMENTO_OS FP") +
                 QString::fromLatin1(sRevenda) +
                 QStringLiteral(" where FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda and FP.ORIGEM = 'G'") +
                 QString::fromLatin1(sOrdensDoContato)) +
      QStringLiteral(" and FP.CONDICAO <> coalesce(GR.CONDICAO_PAGCRE_POSCONECT, -1)"
                     " and FP.CONDICAO <> coalesce(GR.CONDICAO_PAGDEB_POSCONECT, -1)"
                     " and not exists (select 1 from FIN_REF_PAGTO_CARTAO RPC where RPC.EMPRESA = FP.EMPRESA"
                     " and RPC.REVENDA = FP.REVENDA and RPC.CONDICAO = FP.CONDICAO)");
  const double dSoma = Conexao()
                           .Consulta(sSQL, SoDoTexto(sSQL, Valores(pEmpresa, pRevenda, pContato, QString())))
                           .Real(0, QStringLiteral("SOMA"));
  // A negative sum comes back as 0: entries of 50 and -80 give 0, not -30.
  return dSoma > 0 ? dSoma : 0;
}

// Sums the entries that go through the terminals, for the counter by contact and for the workshop
// by one order and service type. pValTorTotal is only the answer for an attendance of neither
// kind; in the other cases it plays no part.
double TGeralCredito::ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                               const QString& pTipoAtendimento, int pNroOS,
                                               const QString& pTipoServicoOS)
{
  const QChar cTipo = Tipo(pTipoAtendimento);
  if (cTipo != u'B' && cTipo != u'O')
    return pValTorTotal;
  const QString sSQL = QStringLiteral("select sum(X.VALOR) SOMA from (") +
                       EntradasPos(cTipo, QStringLiteral(" and FP.NRO_OS = :NroOS")) + QStringLiteral(") X");
  return Conexao()
      .Consulta(sSQL, SoDoTexto(sSQL, Valores(pEmpresa, pRevenda, pContato, pTipoServicoOS, pNroOS)))
      .Real(0, QStringLiteral("SOMA"));
}

// Counts the pending entries rather than the paid ones, so an attendance with no terminal entry at
// all is complete. For the workshop it covers every order of the contact with the given service
// type, not a single order.
bool TGeralCredito::CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato,
                                                         const QString& pTipoAtendimento, const QString& pTipoServicoOS)
{
  const QChar cTipo = Tipo(pTipoAtendimento);
  if (cTipo != u'B' && cTipo != u'O')
    return false;
  // Left joins keep an entry that has no payment item yet; with inner joins it would vanish from
  // the count and the attendance would look paid. Counter and workshop match through separate sets
  // of columns of the same table.
  const QString sMeios =
      cTipo == u'B'
          ? QStringLiteral(" left join FAT_MEIOSPAGAMENTO_TITULO MPT on MPT.EMP_FORMPAG = E.EMPRESA"
                           " and MPT.REV_FORMPAG = E.REVENDA and MPT.CONTATO_FORMPAG = E.CONTATO"
                           " and MPT.CONTADOR_FORMPAG = E.CONTADOR and MPT.CONDICAO_FORMPAG = E.CONDICAO"
                           " and MPT.NRO_DIAS_FORMPAG = E.NRO_DIAS")
          : QStringLiteral(" left join FAT_MEIOSPAGAMENTO_TITULO MPT on MPT.EMP_FORMPAG_OS = E.EMPRESA"
                           " and MPT.REV_FORMPAG_OS = E.REVENDA and MPT.NRO_OS = E.NRO_OS"
                           " and MPT.TIPO_SERVICO_OS = E.TIPO_SERVICO_OS and MPT.CONDICAO_FORMPAG_OS = E.CONDICAO"
                           " and MPT.ORIGEM_OS = E.ORIGEM and MPT.NRO_DIAS_FORMPAG_OS = E.NRO_DIAS");
  // An entry is pending when its item is missing or has a status other than 3 and 5; the null test
  // is needed because "not in" is not true for a null. Entries with status 3, status 5 and no item
  // give PENDENTES 1, so the answer is false.
  const QString sSQL =
      QStringLiteral("select count(*) PENDENTES from (") + EntradasPos(cTipo, QString::fromLatin1(sOrdensDoContato)) +
      QStringLiteral(") E") + sMeios +
      QStringLiteral(
          " left join FAT_PAGTO_QRTROV_ITEM QI on QI.EMPRESA = MPT.EMP_QRTROV and QI.REVENDA = MPT.REV_QRTROV"
          " and QI.CONTATO = MPT.CONTATO_QRTROV and QI.SEQUENCIA = MPT.SEQUENCIA_QRTROV"
          " where QI.STATUS is null or QI.STATUS not in (3, 5)");
  try {
    return Conexao()
               .Consulta(sSQL, SoDoTexto(sSQL, Valores(pEmpresa, pRevenda, pContato, pTipoServicoOS)))
               .Inteiro(0, QStringLiteral("PENDENTES")) == 0;
  } catch (const std::exception&) {
    // A failed reading counts as not paid. PagamentOnline hands this method to the waiting window,
    // where an exception would otherwise come out of the wait.
    return false;
  }
}

// Looks only at the card register; the dealership's two terminal conditions, which sCondicaoPos
// also accepts, are not considered.
bool TGeralCredito::CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao)
{
  return !Conexao()
              .Consulta(QStringLiteral("select CONDICAO from FIN_REF_PAGTO_CARTAO where EMPRESA = :Empresa"
                                       " and REVENDA = :Revenda and CONDICAO = :Condicao"),
                        {{QStringLiteral("Empresa"), pEmpresa},
                         {QStringLiteral("Revenda"), pRevenda},
                         {QStringLiteral("Condicao"), pCondicao}})
              .Vazio();
}

void TGeralCredito::RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double& dPfPerMargemMinRentAtacadoUsuario,
                                                        double& dPfPerMargemMinRentVarejoUsuario)
{
  dPfPerMargemMinRentAtacadoUsuario = 0;
  dPfPerMargemMinRentVarejoUsuario = 0;
  const TResultadoConsulta r =
      Conexao().Consulta(QStringLiteral("select PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO"
                                        " from GER_USUARIO where USUARIO = :Usuario"),
                         {{QStringLiteral("Usuario"), iPfUsuario}});
  if (const double d = r.Real(0, QStringLiteral("PER_MARGEM_MIN_RENT_ATACADO")); d > 0)
    dPfPerMargemMinRentAtacadoUsuario = d;
  if (const double d = r.Real(0, QStringLiteral("PER_MARGEM_MIN_RENT_VAREJO")); d > 0)
    dPfPerMargemMinRentVarejoUsuario = d;
}

double TGeralCredito::RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento)
{
  double dAtacado = 0;
  double dVarejo = 0;
  RentabilidadeMinAtacVarejPorUsuario(iPfUsuario, dAtacado, dVarejo);
  const TResultadoConsulta r = Conexao().Consulta(
      QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO where EMPRESA = :Empresa and REVENDA = :Revenda"
                     " and DEPARTAMENTO = :Departamento"),
      {{QStringLiteral("Empresa"), Aplicacao().Empresa()},
       {QStringLiteral("Revenda"), Aplicacao().Revenda()},
       {QStringLiteral("Departamento"), iPfDepartamento}});
  // Only modality "A" takes the wholesale margin and any other value takes the retail one. With
  // margins of 8 and 12, a department marked "A" gives 8 and one with a blank modality 12.
  return r.Texto(0, QStringLiteral("MODALIDADE")).trimmed() == u"A" ? dAtacado : dVarejo;
}

// Builds the request, obtains the token, opens the page and holds the caller in a modal window
// until the wait ends. True means the payment was found complete; false covers a negative amount,
// a failed token request and an unpaid attendance alike.
bool TGeralCredito::PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString& TipoAtendimento,
                                   const QString& TipoServicoOS, double valorTotal, double valorCond,
                                   const QString& sPfSolicitacoesOs, bool pFrenteCaixa)
{
  const TAplicacao& apl = Aplicacao();
  auto pRegistro = std::make_unique<TInicializaPagamentoQRTrov>();
  TInicializaPagamentoQRTrov& reg = *pRegistro;
  reg.Empresa = empresa;
  reg.Revenda = revenda;
  reg.Contato = contato;
  reg.Cliente = cliente;
  reg.TipoAtendimento = TipoAtendimento.trimmed().isEmpty() ? QString(QChar()) : TipoAtendimento.left(1);
  reg.TipoServicoOS = TipoServicoOS;
  reg.SolicitacoesOs = sPfSolicitacoesOs;
  reg.Tipo = QStringLiteral("Q");
  reg.Subtipo = QStringLiteral("Q");
  reg.Valor = valorCond;
  reg.ValorTotal = valorTotal;
  reg.Usuario = apl.Usuario();
  if (reg.Valor < 0) {
    MensagemDlg(QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q."), mtWarning, mbOK);
    return false;
  }
  if (contato <= 0)
    reg.Departamento = 0;
  else {
    const TResultadoConsulta r = Conexao().Consulta(
        QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where EMPRESA = :Empresa and REVENDA = :Revenda"
                       " and CONTATO = :Contato"),
        {{QStringLiteral("Empresa"), empresa},
         {QStringLiteral("Revenda"), revenda},
         {QStringLiteral("Contato"), contato}});
    // Three cases reach the page: 0 without a contact, -1 for a contact that is not found,
    // otherwise the contact's department.
    reg.Departamento = r.Vazio() ? -1 : r.Inteiro(0, QStringLiteral("DEPARTAMENTO"));
  }

  // The page signs in with a short-lived token of the web API: the user's password never goes to
  // the browser.
  TDadosExternalLogin Dados;
  Dados.empresa = empresa;
  Dados.revenda = revenda;
  Dados.user.login = apl.LoginUsuario();
  try {
    Dados.user.token = ObtemTokenAutenticacao(apl.APITrovDMS(), apl.LoginUsuario(), apl.sPbSenhaUsuario());
  } catch (const EErroREST& e) {
    MensagemDlg(e.Mensagem, mtError, mbOK);
    return false;
  }
  Dados.pathFrontend = QStringLiteral("meios-de-pagamento");
  Dados.data = std::move(pRegistro);
  QString sToken = Base64Mime(Dados.ToJson().toUtf8());
  // Base64 in MIME form is cut into lines, and the breaks have no place in an address. The
  // percent-encoding that follows is needed because Base64 uses '+', '/' and '=': a '+' goes out
  // as %2B.
  sToken.remove(QStringLiteral("\r\n"));
  const QString sEndereco = apl.URLTrovDMS() + QStringLiteral("/#/externallogin?token=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(sToken));

  // With pFrenteCaixa every terminal entry must be settled; without it one item of the contact
  // with status 3 or 5 is enough, so one item paid and one open already answers true. The lambda
  // captures by reference and must not outlive this call.
  auto fPago = [&] {
    if (pFrenteCaixa)
      return CondicoesPosConnectPagamentoCompleto(empresa, revenda, contato, TipoAtendimento, TipoServicoOS);
    return Conexao()
               .Consulta(QStringLiteral("select STATUS from FAT_PAGTO_QRTROV_ITEM where EMPRESA = :Empresa"
                                        " and REVENDA = :Revenda and CONTATO = :Contato and STATUS in (3, 5)"),
                         {{QStringLiteral("Empresa"), empresa},
                          {QStringLiteral("Revenda"), revenda},
                          {QStringLiteral("Contato"), contato}})
               .Inteiro(0, QStringLiteral("STATUS")) > 0;
  };

  // The page in the user's browser. A page that cannot be opened is told at once, and the
  // payment is read as it stands; otherwise the wait ends when the payment is complete, when the
  // user gives up, when the browser started for the page ends, or after the time limit.
  const QString sLinhaComando = QStringLiteral("--app=") + sEndereco;
  // Stays 0 unless QProcess starts a configured browser; the IniciaNavegador hook and the system's
  // default browser give no process to follow.
  qint64 iPidNavegador = 0;
  QString sNaoAbriu;
  if (IniciaNavegador) {
    IniciaNavegador(apl.NavegadorPadrao(), {sLinhaComando});
  } else if (!apl.NavegadorPadrao().isEmpty()) {
    if (!QProcess::startDetached(apl.NavegadorPadrao(), {sLinhaComando}, QString(), &iPidNavegador))
      sNaoAbriu = QStringLiteral("O navegador [%1] não pôde ser iniciado.").arg(apl.NavegadorPadrao());
  } else {
    const QUrl url(sEndereco);
    // openUrl hands other schemes to whatever program the system has registered for them, so a
    // "file:" address or one without a scheme is stopped here and reported.
    if (url.scheme() != u"http" && url.scheme() != u"https")
      sNaoAbriu = QStringLiteral("Nenhum navegador está configurado e o endereço [%1] não é http nem https.")
                      .arg(apl.URLTrovDMS());
    else if (!QDesktopServices::openUrl(url))
      sNaoAbriu = QStringLiteral("O navegador padrão não abriu a página.");
  }
  if (!sNaoAbriu.isEmpty()) {
    MensagemDlg(QStringLiteral("Não foi possível abrir a página de pagamento online. ") + sNaoAbriu, mtError, mbOK);
    return fPago();
  }

  std::function<bool()> fPaginaAberta;
  // Without a process id the function stays empty, and the window gets no means of telling that
  // the page was closed.
  if (iPidNavegador > 0)
    fPaginaAberta = [iPidNavegador] { return ProcessoEmExecucao(iPidNavegador); };
  TfrmEsperaPagamento espera(fPago, fPaginaAberta, iPbIntervaloPagamentoOnline, iPbTempoLimitePagamentoOnline,
                             QApplication::activeWindow());
  if (espera.exec() == QDialog::Accepted)
    return true;
  // Read once more because the payment may have been completed after the window's last check. A
  // wait that ran out or was given up can therefore still return true, with no message.
  const bool bPago = fPago();
  // The user learns how a wait that he did not end himself ended (one cut short by a wait it is in
  // is that wait's to tell: a window now would hold it past its deadline).
  if (!bPago && espera.TempoEsgotado())
    MensagemDlg(QStringLiteral("O tempo de espera do pagamento online terminou e o pagamento não foi concluído."),
                mtWarning, mbOK);
  else if (!bPago && espera.PaginaFechada())
    MensagemDlg(QStringLiteral("A página de pagamento foi fechada e o pagamento não foi concluído."), mtWarning, mbOK);
  return bPago;
}
