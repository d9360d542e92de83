/*
 * Checks the SOAP bindings for the sale, status and service-order ports at both ends: what the
 * registry holds and what travels over HTTP. A fixture builds a registry, a loopback server and
 * one client per port. A wire test queues a recorded answer, calls the client, then compares the
 * captured request's outline and SOAPAction, or reads the fields of the decoded result. The answer
 * must be queued before the call, because the server takes the next one as the request arrives.
 * The last two tests need no server: one counts live objects around a nested record, the other
 * repeats the program's registration.
 */
#include "modules/funcoes/soap/BindingsSoap.h"
#include "modules/funcoes/soap/FiStatus.h"
#include "modules/funcoes/soap/FiVenda.h"
#include "modules/funcoes/soap/uITrovOssGM.h"
#include "tests/modules/funcoes/soap/SoapTeste.h"

#include <gtest/gtest.h>

using namespace FiVenda;

namespace {

// The five URIs are positional and must stay equal to the keys of Aliases. A URI changed only here
// would appear whole in the outlines instead of as its short alias, and the comparisons would
// fail.
TNamespacesFI NamespacesTeste()
{
  return {QStringLiteral("http://fi.teste"), QStringLiteral("http://par.fi.teste/xsd"),
          QStringLiteral("http://res.fi.teste/xsd"), QStringLiteral("http://in.fi.teste/xsd"),
          QStringLiteral("http://out.fi.teste/xsd")};
}
const QMap<QString, QString> Aliases{{QStringLiteral("http://fi.teste"), QStringLiteral("ws")},
                                     {QStringLiteral("http://par.fi.teste/xsd"), QStringLiteral("par")},
                                     {QStringLiteral("http://res.fi.teste/xsd"), QStringLiteral("res")},
                                     {QStringLiteral("http://in.fi.teste/xsd"), QStringLiteral("in")},
                                     {QStringLiteral("http://out.fi.teste/xsd"), QStringLiteral("out")},
                                     {QStringLiteral("urn:TrovOssGMIntf-ITrovOssGM"), QStringLiteral("oss")}};

// Wraps sRetorno, which is raw markup and not escaped, in the operation's Response element. The
// prefixes r and o stand for the URIs that Aliases calls res and out; they differ freely because a
// namespace is matched by its URI, not its prefix.
QByteArray RespostaFI(const QString& sOperacao, const QString& sRetorno)
{
  // Both values go to a single arg call, so they are substituted in one pass and a percent marker
  // inside sRetorno would stay as it is.
  return EnvelopeResposta(QStringLiteral("<ws:%1Response><r:return>%2</r:return></ws:%1Response>")
                              .arg(sOperacao, sRetorno),
                          QStringLiteral("xmlns:ws=\"http://fi.teste\" xmlns:r=\"http://res.fi.teste/xsd\" "
                                         "xmlns:o=\"http://out.fi.teste/xsd\""));
}

// GoogleTest builds a new fixture for each test, so the answer queue and the list of received
// requests start empty. All three clients talk to the same server, so Corpo() and Acao() without
// an index describe the latest request, whichever port sent it.
class FiSoap : public ::testing::Test
{
protected:
  // Members are initialised in declaration order, so the registry and the server must stay above
  // the clients built from them. The order of the calls in the lambda matters too: the registry
  // test expects ITrovOssGM in front and the sale types last.
  TRegistroSoap Registro = [] {
    TRegistroSoap r;
    uITrovOssGM::RegistraITrovOssGM(r);
    FiStatus::RegistraFiStatus(r, NamespacesTeste());
    RegistraFiVenda(r, NamespacesTeste());
    return r;
  }();
  TServidorSoap Servidor;
  TVendaPortTypeSoap Venda{Registro, Servidor.Url(QStringLiteral("/venda"))};
  FiStatus::TStatusPortTypeSoap Status{Registro, Servidor.Url(QStringLiteral("/status"))};
  uITrovOssGM::TITrovOssGMSoap Oss{Registro, Servidor.Url(QStringLiteral("/oss"))};

  // The values contain markup characters on purpose: they must be escaped in the request for the
  // parsed outline to give back k<1> and L&2, as the Header constant expects.
  FIHeader Cabecalho()
  {
    FIHeader h;
    h.SetdmsKey(QStringLiteral("k<1>"));
    h.SetidLoja(QStringLiteral("L&2"));
    return h;
  }
};

// Leading spaces are the element's depth: Envelope 0, Body 1, the operation 2, its parameters 3.
// Both constants end in a line break so that the next line can simply be appended.
const char* const Cabeca = "{env}Envelope\n {env}Body\n";
const char* const Header = "   {par}header\n    {par}dmsKey=k<1>\n    {par}idLoja=L&2\n";

} // namespace

TEST_F(FiSoap, RegistroDasPortasETipos)
{
  const TInterfaceRegistrada* venda = Registro.Interface(QStringLiteral("VendaPortType"));
  const TInterfaceRegistrada* status = Registro.Interface(QStringLiteral("StatusPortType"));
  const TInterfaceRegistrada* oss = Registro.Interface(QStringLiteral("ITrovOssGM"));
  // An ASSERT, because the pointers are dereferenced below and a missing interface has to end the
  // test here.
  ASSERT_TRUE(venda && status && oss);
  // Compares addresses, so the registry has to point at the very descriptor the class returns, not
  // at an equal copy.
  EXPECT_EQ(Registro.Interfaces().front().pDescricao, &uITrovOssGM::ITrovOssGM::Descricao());
  EXPECT_EQ(venda->sNamespace, "http://fi.teste");
  EXPECT_EQ(venda->iOpcoes, unsigned(ioDocument));
  // The document-style port builds its action as urn: plus the operation, while the interface with
  // no options, below, joins its namespace and the operation with a hash sign.
  EXPECT_EQ(venda->Acao(QStringLiteral("faturaPedido")), "urn:faturaPedido");
  EXPECT_EQ(oss->iOpcoes, 0u);
  EXPECT_EQ(oss->sCodificacao, "");
  EXPECT_EQ(oss->Acao(QStringLiteral("EnviaAgendamento")), "urn:TrovOssGMIntf-ITrovOssGM#EnviaAgendamento");

  // Parameter entries of iniciaVenda and faturaPedido, in order; integers have none.
  QStringList l;
  // Each entry becomes operation.parameter:alias, with a question mark when it is nullable. In
  // faturaPedido.dataFaturamento:? nothing follows the colon because the entry has no namespace,
  // yet the request test expects that element under ws.
  for (const char* sOp : {"iniciaVenda", "faturaPedido", "statusVenda"})
    for (const TInfoParametro& p : venda->Metodo(QLatin1String(sOp))->Parametros)
      l.append(QStringLiteral("%1.%2:%3%4")
                   .arg(QLatin1String(sOp), p.sNome, Aliases.value(p.sNamespace, p.sNamespace),
                        p.iFlags & cfAnulavel ? QStringLiteral("?") : QString()));
  EXPECT_EQ(l.join(u' '), "iniciaVenda.header:par? iniciaVenda.veiculo:in? iniciaVenda.fichaPF:in? "
                          "iniciaVenda.fichaPJ:in? iniciaVenda.return:res? faturaPedido.header:par? "
                          "faturaPedido.dataFaturamento:? faturaPedido.return:res? statusVenda.header:par? "
                          "statusVenda.return:res?");
  EXPECT_EQ(venda->Metodo(QStringLiteral("cancelaVenda"))->sNomeRetorno, "return");
  EXPECT_EQ(venda->Metodo(QStringLiteral("cancelaVenda"))->iFlagsRetorno, unsigned(cfOpcional | cfAnulavel));

  // The sale unit's types: the thirteen lists first, then the records, each by its own name.
  QStringList lVenda;
  bool bNaVenda = false;
  for (const TTipoRegistrado& t : Registro.Tipos()) {
    // A latch: once the first sale list is seen, it and all later types are collected. This works
    // only while the sale unit is registered last; types registered after it would end up in the
    // list too.
    bNaVenda = bNaVenda || t.sNome == u"Array_Of_VeiculoOut";
    if (bNaVenda) {
      EXPECT_EQ(t.sNome, t.sNomeXml);
      lVenda.append(t.sNome + u':' + Aliases.value(t.sNamespace));
    }
  }
  EXPECT_EQ(lVenda.join(u' '),
            "Array_Of_VeiculoOut:out Array_Of_ReferenciaBancariaIn:in Array_Of_EnderecoIn:in Array_Of_FornecedorIn:in "
            "Array_Of_ReceitaFinanceiraOut:out Array_Of_ItemAgregadoOut:out Array_Of_SisDiaIncidenciaOut:out "
            "Array_Of_VendaCompletaOut:out Array_Of_ReferenciaPessoalOut:out Array_Of_FornecedorOut:out "
            "Array_Of_ReferenciaBancariaOut:out Array_Of_ReferenciaPessoalIn:in Array_Of_EnderecoOut:out "
            "ReferenciaPessoalOut:out FornecedorOut:out EnderecoOut:out FIHeader:par FichaCadastralPJIn:in "
            "VeiculoIn:in FichaCadastralPFIn:in ItemAgregadoOut:out ReferenciaBancariaOut:out "
            "ReceitaFinanceiraOut:out PropostaCreditoOut:out ConjugeOut:out FIResult:res VendasAbertasResult:res "
            "FechamentoVendaResult:res StatusVendaResult:res VendaCompletaOut:out VeiculoOut:out "
            "FichaCadastralPFOut:out SisDiaIncidenciaOut:out FichaCadastralPJOut:out EnderecoIn:in ConjugeIn:in "
            "ReferenciaBancariaIn:in FornecedorIn:in ReferenciaPessoalIn:in");
  // The accessor name message_ carries a trailing underscore that must not reach the XML. The
  // mapping is looked up per class, so one class from each unit is checked.
  EXPECT_EQ(Registro.NomeElemento(FiStatus::FIResult::ClasseSoap(), QStringLiteral("message_")), "message");
  EXPECT_EQ(Registro.NomeElemento(StatusVendaResult::ClasseSoap(), QStringLiteral("message_")), "message");
}

TEST_F(FiSoap, PedidosDeCadaOperacaoDaVenda)
{
  const FIHeader h = Cabecalho();
  // One row per operation: the call to make and the outline lines it should add. The lambdas
  // capture h and the fixture by reference, so they must run inside this test.
  struct TCaso
  {
    const char* sOp;
    std::function<void()> fChama;
    QString sCorpo; // after the header
  };
  // The numbers include a negative, -6, and 2147483647, the largest 32-bit signed value, to show
  // that both are written in full.
  const TCaso Casos[] = {
      {"reabrirVenda", [&] { Venda.reabrirVenda(&h, 17); }, "   {ws}propostaID=17"},
      {"faturaPedido", [&] { Venda.faturaPedido(&h, 5, -6, QStringLiteral("2025-01-31")); },
       "   {ws}numeroPedidoDMS=5\n   {ws}numeroNotaFiscal=-6\n   {ws}dataFaturamento=2025-01-31"},
      {"statusVenda", [&] { Venda.statusVenda(&h, 2147483647); }, "   {ws}numeroPedidoDMS=2147483647"},
      {"fechaVenda", [&] { Venda.fechaVenda(&h, 3); }, "   {ws}numeroPedidoDMS=3"},
      {"fechaVendaConfirma",
       [&] { Venda.fechaVendaConfirma(&h, 1, QStringLiteral("<ok> & pronto"), 9, 3, QStringLiteral("9BW")); },
       "   {ws}status=1\n   {ws}mensagem=<ok> & pronto\n   {ws}propostaID=9\n   {ws}numeroPedidoDMS=3\n"
       "   {ws}chassi=9BW"},
      {"cancelaPedido", [&] { Venda.cancelaPedido(&h, 4); }, "   {ws}numeroPedidoDMS=4"},
      {"vendasEmAndamento", [&] { Venda.vendasEmAndamento(&h); }, ""},
      {"cancelaVenda", [&] { Venda.cancelaVenda(&h, 8); }, "   {ws}numeroPedidoDMS=8"},
      {"cancelaFaturamento", [&] { Venda.cancelaFaturamento(&h, 8, 77); },
       "   {ws}numeroPedidoDMS=8\n   {ws}numeroNotaFiscal=77"},
  };
  for (const TCaso& c : Casos) {
    SCOPED_TRACE(c.sOp);
    // One answer is queued per call, which keeps the queue in step with the loop; a leftover would
    // be served to the next operation.
    Servidor.Respostas.append({200, RespostaFI(QLatin1String(c.sOp), "<r:statusCode>0</r:statusCode>")});
    c.fChama();
    // The quotation marks are part of the header value, so reabrirVenda must arrive as
    // "urn:reabrirVenda" with them included.
    EXPECT_EQ(Servidor.Acao(), "\"urn:" + QByteArray(c.sOp) + '"');
    QString sEsperado = QString(Cabeca) + "  {ws}" + QLatin1String(c.sOp) + u'\n' + Header + c.sCorpo;
    // vendasEmAndamento adds nothing after the header, so the expected text would end with
    // Header's line break, while Estrutura joins its lines without a final one.
    if (sEsperado.endsWith(u'\n'))
      sEsperado.chop(1);
    EXPECT_EQ(Estrutura(Servidor.Corpo(), Aliases), sEsperado);
  }

  // Status port, and a header left out goes as nil.
  Servidor.Respostas.append({200, RespostaFI("status", "<r:message>ativo</r:message>")});
  auto r = Status.status(nullptr);
  EXPECT_EQ(Estrutura(Servidor.Corpo(), Aliases), QString(Cabeca) + "  {ws}status\n   {par}header nil");
  EXPECT_EQ(Servidor.Acao(), "\"urn:status\"");
  EXPECT_EQ(r->message_(), "ativo");
  Servidor.Respostas.append({200, RespostaFI("getVersion", "<r:message>2.1</r:message>")});
  // This is the status unit's own FIHeader, not the sale one used above. Setting key is enough for
  // the element to be sent: the outline shows it with neither text nor a nil mark.
  FiStatus::FIHeader hStatus;
  hStatus.Setkey(QString());
  EXPECT_EQ(Status.getVersion(&hStatus)->message_(), "2.1");
  EXPECT_EQ(Estrutura(Servidor.Corpo(), Aliases), QString(Cabeca) + "  {ws}getVersion\n   {par}header\n    {par}key");
}

// Covers nested records, lists and a null record in one request. Only fields that were set appear,
// even when the value is 0 as in anoModelo, whereas the null fichaPJ argument is still sent,
// marked nil.
TEST_F(FiSoap, IniciaVendaLevaAsDuasFichasNoNamespaceDeEntrada)
{
  const FIHeader h = Cabecalho();
  VeiculoIn veiculo;
  veiculo.SetanoModelo(0);
  veiculo.Setchassi(QStringLiteral("9BW&1"));
  FichaCadastralPFIn pf;
  auto conjuge = std::make_unique<ConjugeIn>();
  auto endereco = std::make_unique<EnderecoIn>();
  endereco->Setcidade(QStringLiteral("Curitiba"));
  endereco->Setrua(QString());
  // Ownership moves into the parent and the local pointer is left null, so each record is filled
  // before it is handed over.
  conjuge->SetenderecoComercial(std::move(endereco));
  pf.Setconjuge(std::move(conjuge));
  std::vector<std::unique_ptr<ReferenciaPessoalIn>> refs;
  for (const char* s : {"Ana", "Bia"}) {
    refs.push_back(std::make_unique<ReferenciaPessoalIn>());
    refs.back()->Setnome(QLatin1String(s));
  }
  pf.SetreferenciasPessoais(std::move(refs));
  // Set after the references, yet expected before them in the request: the order of the elements
  // must not depend on the order of the setter calls.
  pf.Setcpf(QStringLiteral("123"));
  Servidor.Respostas.append({200, RespostaFI("iniciaVenda", "<r:statusCode>0</r:statusCode>")});
  Venda.iniciaVenda(&h, &veiculo, &pf, nullptr);
  // A list has no wrapper element. The two references give two sibling referenciasPessoais
  // elements, Ana's first, in the order of the vector.
  EXPECT_EQ(Estrutura(Servidor.Corpo(), Aliases), QString(Cabeca) + "  {ws}iniciaVenda\n" + Header +
                                                      "   {in}veiculo\n    {in}anoModelo=0\n    {in}chassi=9BW&1\n"
                                                      "   {in}fichaPF\n    {in}conjuge\n     {in}enderecoComercial\n"
                                                      "      {in}cidade=Curitiba\n      {in}rua\n"
                                                      "    {in}cpf=123\n"
                                                      "    {in}referenciasPessoais\n     {in}nome=Ana\n"
                                                      "    {in}referenciasPessoais\n     {in}nome=Bia\n"
                                                      "   {in}fichaPJ nil");
}

TEST_F(FiSoap, RespostasDaVendaSaoLidas)
{
  // Only statusCode: flagged, message empty and unflagged.
  Servidor.Respostas.append({200, RespostaFI("cancelaVenda", "<r:statusCode>12</r:statusCode>")});
  // The header may be null in these calls, since this test looks only at how answers are read.
  auto r = Venda.cancelaVenda(nullptr, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->statusCode(), 12);
  EXPECT_TRUE(r->statusCode_Specified());
  EXPECT_FALSE(r->message__Specified());
  EXPECT_EQ(r->message_(), "");

  Servidor.Respostas.append(
      {200, RespostaFI("vendasEmAndamento",
                       "<r:statusCode>0</r:statusCode><r:vendas><o:chassi>A</o:chassi><o:propostaId>P-1</o:propostaId>"
                       "</r:vendas><r:vendas><o:chassi>B</o:chassi></r:vendas>")});
  auto abertas = Venda.vendasEmAndamento(nullptr);
  // Repeated vendas elements become list items in document order. The ASSERT guards the indexed
  // reads that follow.
  ASSERT_EQ(abertas->vendas_Length(), 2);
  EXPECT_EQ(abertas->vendas(0)->propostaId(), "P-1");
  EXPECT_EQ(abertas->vendas(1)->chassi(), "B");

  Servidor.Respostas.append(
      {200, RespostaFI("fechaVenda",
                       "<r:vendas><o:codigoProposta>42</o:codigoProposta><o:fichaPF><o:nome>Ana</o:nome>"
                       "<o:enderecos><o:uf>PR</o:uf><o:municipio>Curitiba</o:municipio></o:enderecos></o:fichaPF>"
                       "<o:fichaPJ xsi:nil=\"true\"/><o:incidencias><o:brinde>S</o:brinde></o:incidencias>"
                       "<o:ultimaPropostaCredito><o:numeroParcelas>48</o:numeroParcelas>"
                       "</o:ultimaPropostaCredito></r:vendas>")});
  auto fechada = Venda.fechaVenda(nullptr, 1);
  ASSERT_EQ(fechada->vendas_Length(), 1);
  // A plain pointer into the result, so fechada has to outlive its use.
  const VendaCompletaOut* v = fechada->vendas(0);
  EXPECT_EQ(v->codigoProposta(), 42);
  EXPECT_EQ(v->fichaPF()->nome(), "Ana");
  EXPECT_EQ(v->fichaPF()->enderecos(0)->uf(), "PR");
  // An element marked nil counts as received but yields no object, so the flag is true while the
  // pointer is null. Testing the pointer alone could not tell this from an element that was left
  // out.
  EXPECT_TRUE(v->fichaPJ_Specified());
  EXPECT_EQ(v->fichaPJ(), nullptr);
  EXPECT_EQ(v->incidencias(0)->brinde(), "S");
  EXPECT_EQ(v->ultimaPropostaCredito()->numeroParcelas(), 48);

  Servidor.Respostas.append({200, RespostaFI("statusVenda", "<r:statusVenda>3</r:statusVenda>")});
  EXPECT_EQ(Venda.statusVenda(nullptr, 1)->statusVenda(), 3);

  // A nil result and a malformed integer.
  Servidor.Respostas.append({200, RespostaFI("cancelaPedido", "").replace("<r:return></r:return>",
                                                                           "<r:return xsi:nil=\"true\"/>")});
  // The recorded answer starts with an empty return element, which the replace swaps for one
  // marked nil; the call must then return null instead of an empty record.
  EXPECT_EQ(Venda.cancelaPedido(nullptr, 1), nullptr);
  Servidor.Respostas.append({200, RespostaFI("cancelaPedido", "<r:statusCode>1x</r:statusCode>")});
  // The text 1x has to be rejected as a whole, not read as 1 up to the first bad character.
  EXPECT_THROW(Venda.cancelaPedido(nullptr, 1), ERemotableException);
  // A fault without registered detail.
  Servidor.Respostas.append(
      {500, EnvelopeResposta("<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>chave inválida"
                             "</faultstring></soapenv:Fault>")});
  // Caught by hand because the fault's code and text are checked as well as its type. FAIL reports
  // a call that returns normally. The answer has status 500, so the body must be read despite the
  // HTTP error.
  try {
    Venda.cancelaPedido(nullptr, 1);
    FAIL() << "sem exceção";
  } catch (const ERemotableException& e) {
    EXPECT_EQ(e.FaultCode, "soapenv:Client");
    // A byte comparison, so what() has to give the accented text in the same encoding as this
    // source file's literal.
    EXPECT_STREQ(e.what(), "chave inválida");
  }
}

// In this style the operation element has the interface's namespace, but its parameter has none
// and carries an xsi:type. The JSON argument contains < and >, which must survive escaping.
TEST_F(FiSoap, InterfaceDeOrdensDeServicoEmEstiloRpc)
{
  Servidor.Respostas.append(
      {200, EnvelopeResposta("<NS1:EnviaAgendamentoResponse xmlns:NS1=\"urn:TrovOssGMIntf-ITrovOssGM\">"
                             "<return xsi:type=\"xsd:string\">OK &amp; feito</return></NS1:EnviaAgendamentoResponse>")});
  EXPECT_EQ(Oss.EnviaAgendamento(QStringLiteral("{\"os\":\"<1>\"}")), "OK & feito");
  EXPECT_EQ(Servidor.Acao(), "\"urn:TrovOssGMIntf-ITrovOssGM#EnviaAgendamento\"");
  EXPECT_EQ(Estrutura(Servidor.Corpo(), Aliases),
            QString(Cabeca) + "  {oss}EnviaAgendamento\n   Parametros type=xsd:string={\"os\":\"<1>\"}");
  EXPECT_TRUE(Servidor.Corpo().contains("encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""));
  Servidor.Respostas.append(
      {200, EnvelopeResposta("<NS1:EnviaConversaoOSResponse xmlns:NS1=\"urn:TrovOssGMIntf-ITrovOssGM\">"
                             "<return>convertida</return></NS1:EnviaConversaoOSResponse>")});
  // The return element of this answer has no xsi:type, unlike the one before, and must be read as
  // a string all the same.
  EXPECT_EQ(Oss.EnviaConversaoOS(QString()), "convertida");
  EXPECT_EQ(Servidor.Acao(), "\"urn:TrovOssGMIntf-ITrovOssGM#EnviaConversaoOS\"");
}

TEST(RegistrosFI, VendaCompletaLiberaTudoQueContem)
{
  // The count is shared by the whole process, so the test compares against a starting value and
  // does not assume zero.
  const int iAntes = TRemotable::Instancias();
  {
    // The inner block ends v's life before the final count, which must then be back at iAntes.
    VendaCompletaOut v;
    auto pf = std::make_unique<FichaCadastralPFOut>();
    pf->Setconjuge(std::make_unique<ConjugeOut>());
    std::vector<std::unique_ptr<EnderecoOut>> enderecos;
    enderecos.push_back(std::make_unique<EnderecoOut>());
    pf->Setenderecos(std::move(enderecos));
    v.SetfichaPF(std::move(pf));
    v.SetfichaPJ(std::make_unique<FichaCadastralPJOut>());
    v.SetultimaPropostaCredito(std::make_unique<PropostaCreditoOut>());
    std::vector<std::unique_ptr<ItemAgregadoOut>> itens;
    itens.push_back(std::make_unique<ItemAgregadoOut>());
    itens.push_back(std::make_unique<ItemAgregadoOut>());
    v.SetitensAgregados(std::move(itens));
    // Eight live objects: v, fichaPF, its conjuge and one endereco make four; fichaPJ and
    // ultimaPropostaCredito make six; the two itens make eight. Moving the pointers creates no
    // further instances.
    EXPECT_EQ(TRemotable::Instancias(), iAntes + 8);
  }
  EXPECT_EQ(TRemotable::Instancias(), iAntes);
}

TEST(RegistrosFI, ProgramaRegistraUmaVezSoPorMaisQueChame)
{
  TRegistroSoap r;
  RegistraBindingsSoap(r);
  const size_t iTipos = r.Tipos().size();
  // Repeating the call on the same registry must add nothing. The type count shows this for the
  // types, and the joined names below show each interface once, in registration order.
  RegistraBindingsSoap(r);
  EXPECT_EQ(r.Tipos().size(), iTipos);
  QStringList l;
  for (const TInterfaceRegistrada& i : r.Interfaces())
    l.append(QLatin1String(i.pDescricao->sNome));
  EXPECT_EQ(l.join(u' '), "ITrovOssGM StatusPortType VendaPortType SmsService");
}
