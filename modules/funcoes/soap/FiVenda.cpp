/*
 * Turns the sale port's typed calls into SOAP requests and tells the registry how their data looks
 * on the wire. Descricao lists the operations with their ordered parameters and result classes;
 * each call packs its arguments in that same order, passes them to Invoca and converts the answer
 * through Resultado. RegistraFiVenda feeds the same description to the registry, then adds the
 * lists and records with their namespaces. An operation therefore has to agree in three places:
 * the descriptor, the calling method and, for text or record parameters, the registration
 * callback.
 */
#include "modules/funcoes/soap/FiVenda.h"

namespace FiVenda {

using namespace SoapDetalhe;

// Each definition must name the same field list as its declaration in FiVenda.h. Types with the
// same fields on both sides share one list: FornecedorIn and FornecedorOut both expand
// EIS_CAMPOS_Fornecedor, yet remain separate classes, so each can be registered in its own
// namespace.
EIS_SOAP_DEFINE(EnderecoIn, TRemotable, EIS_CAMPOS_Endereco_In, 0)
EIS_SOAP_DEFINE(ReferenciaBancariaIn, TRemotable, EIS_CAMPOS_ReferenciaBancaria, 0)
EIS_SOAP_DEFINE(ReferenciaPessoalIn, TRemotable, EIS_CAMPOS_ReferenciaPessoal, 0)
EIS_SOAP_DEFINE(FornecedorIn, TRemotable, EIS_CAMPOS_Fornecedor, 0)
EIS_SOAP_DEFINE_LISTA(Array_Of_EnderecoIn)
EIS_SOAP_DEFINE_LISTA(Array_Of_ReferenciaBancariaIn)
EIS_SOAP_DEFINE_LISTA(Array_Of_ReferenciaPessoalIn)
EIS_SOAP_DEFINE_LISTA(Array_Of_FornecedorIn)
EIS_SOAP_DEFINE(ConjugeIn, TRemotable, EIS_CAMPOS_ConjugeIn, 0)
EIS_SOAP_DEFINE(FichaCadastralPFIn, TRemotable, EIS_CAMPOS_FichaCadastralPFIn, 0)
EIS_SOAP_DEFINE(FichaCadastralPJIn, TRemotable, EIS_CAMPOS_FichaCadastralPJIn, 0)
EIS_SOAP_DEFINE(VeiculoIn, TRemotable, EIS_CAMPOS_VeiculoIn, 0)

EIS_SOAP_DEFINE(EnderecoOut, TRemotable, EIS_CAMPOS_EnderecoOut, 0)
EIS_SOAP_DEFINE(ReferenciaBancariaOut, TRemotable, EIS_CAMPOS_ReferenciaBancaria, 0)
EIS_SOAP_DEFINE(ReferenciaPessoalOut, TRemotable, EIS_CAMPOS_ReferenciaPessoal, 0)
EIS_SOAP_DEFINE(FornecedorOut, TRemotable, EIS_CAMPOS_Fornecedor, 0)
EIS_SOAP_DEFINE_LISTA(Array_Of_EnderecoOut)
EIS_SOAP_DEFINE_LISTA(Array_Of_ReferenciaBancariaOut)
EIS_SOAP_DEFINE_LISTA(Array_Of_ReferenciaPessoalOut)
EIS_SOAP_DEFINE_LISTA(Array_Of_FornecedorOut)
EIS_SOAP_DEFINE(ConjugeOut, TRemotable, EIS_CAMPOS_ConjugeOut, 0)
EIS_SOAP_DEFINE(FichaCadastralPFOut, TRemotable, EIS_CAMPOS_FichaCadastralPFOut, 0)
EIS_SOAP_DEFINE(FichaCadastralPJOut, TRemotable, EIS_CAMPOS_FichaCadastralPJOut, 0)
EIS_SOAP_DEFINE(VeiculoOut, TRemotable, EIS_CAMPOS_VeiculoOut, 0)
EIS_SOAP_DEFINE(ItemAgregadoOut, TRemotable, EIS_CAMPOS_ItemAgregadoOut, 0)
EIS_SOAP_DEFINE(ReceitaFinanceiraOut, TRemotable, EIS_CAMPOS_ReceitaFinanceiraOut, 0)
EIS_SOAP_DEFINE(PropostaCreditoOut, TRemotable, EIS_CAMPOS_PropostaCreditoOut, 0)
EIS_SOAP_DEFINE(SisDiaIncidenciaOut, TRemotable, EIS_CAMPOS_SisDiaIncidenciaOut, 0)
EIS_SOAP_DEFINE_LISTA(Array_Of_VeiculoOut)
EIS_SOAP_DEFINE_LISTA(Array_Of_ItemAgregadoOut)
EIS_SOAP_DEFINE_LISTA(Array_Of_ReceitaFinanceiraOut)
EIS_SOAP_DEFINE_LISTA(Array_Of_SisDiaIncidenciaOut)
EIS_SOAP_DEFINE(VendaCompletaOut, TRemotable, EIS_CAMPOS_VendaCompletaOut, 0)
EIS_SOAP_DEFINE_LISTA(Array_Of_VendaCompletaOut)

EIS_SOAP_DEFINE(FIHeader, TRemotable, EIS_CAMPOS_FIHeader, 0)
EIS_SOAP_DEFINE(FIResult, TRemotable, EIS_CAMPOS_FIResult, 0)
EIS_SOAP_DEFINE(VendasAbertasResult, FIResult, EIS_CAMPOS_VendasAbertasResult, 0)
EIS_SOAP_DEFINE(FechamentoVendaResult, FIResult, EIS_CAMPOS_FechamentoVendaResult, 0)
EIS_SOAP_DEFINE(StatusVendaResult, FIResult, EIS_CAMPOS_StatusVendaResult, 0)

const TDescricaoInterface& VendaPortType::Descricao()
{
  // The entries that recur in the table are named once here. The string is the parameter's name,
  // so pedido stands for numeroPedidoDMS wherever it appears in the table.
  const auto h = ParametroRegistro<FIHeader>("header");
  const auto r = ParametroRegistro<FIResult>("return");
  const auto pedido = ParametroInteiro("numeroPedidoDMS");
  // Built on the first call and shared from then on, so every caller gets a reference to the same
  // object. The order inside each parameter list is the order in which the methods below must pass
  // their arguments: faturaPedido expects header, order number, invoice number, date. The last
  // entry of a row is the result class, which must be the one the method asks Resultado for.
  static const TDescricaoInterface d{
      "VendaPortType",
      {{"reabrirVenda", {h, ParametroInteiro("propostaID")}, r},
       {"faturaPedido", {h, pedido, ParametroInteiro("numeroNotaFiscal"), ParametroTexto("dataFaturamento")}, r},
       {"statusVenda", {h, pedido}, ParametroRegistro<StatusVendaResult>("return")},
       {"fechaVenda", {h, pedido}, ParametroRegistro<FechamentoVendaResult>("return")},
       {"fechaVendaConfirma",
        {h, ParametroInteiro("status"), ParametroTexto("mensagem"), ParametroInteiro("propostaID"), pedido,
         ParametroTexto("chassi")},
        r},
       {"cancelaPedido", {h, pedido}, r},
       {"iniciaVenda",
        {h, ParametroRegistro<VeiculoIn>("veiculo"), ParametroRegistro<FichaCadastralPFIn>("fichaPF"),
         ParametroRegistro<FichaCadastralPJIn>("fichaPJ")},
        r},
       {"vendasEmAndamento", {h}, ParametroRegistro<VendasAbertasResult>("return")},
       {"cancelaVenda", {h, pedido}, r},
       {"cancelaFaturamento", {h, pedido, ParametroInteiro("numeroNotaFiscal")}, r}}};
  return d;
}

namespace {
// The default argument lets operations that answer a plain FIResult omit the type; those with a
// derived result must name it. The value is moved because it may hold a unique_ptr, which cannot
// be copied. A null or non-record value comes out as nullptr.
template <typename T = FIResult>
std::unique_ptr<T> Resultado(TValorSoap v)
{
  return TClienteSoap::ComoRegistro<T>(std::move(v));
}
} // namespace

std::unique_ptr<FIResult> TVendaPortTypeSoap::reabrirVenda(const FIHeader* header, qint32 propostaID)
{
  return Resultado(cliente.Invoca("reabrirVenda", {header, propostaID}));
}

std::unique_ptr<FIResult> TVendaPortTypeSoap::faturaPedido(const FIHeader* header, qint32 numeroPedidoDMS,
                                                           qint32 numeroNotaFiscal, const QString& dataFaturamento)
{
  // Four arguments for four descriptor entries; a different count would make the envelope builder
  // throw ERemotableException. The two integers have the same type, so swapping them would still
  // compile.
  return Resultado(cliente.Invoca("faturaPedido", {header, numeroPedidoDMS, numeroNotaFiscal, dataFaturamento}));
}

std::unique_ptr<StatusVendaResult> TVendaPortTypeSoap::statusVenda(const FIHeader* header, qint32 numeroPedidoDMS)
{
  // The explicit type matches the descriptor's result for statusVenda. Leaving it out would give a
  // FIResult pointer, which does not convert to the declared return type.
  return Resultado<StatusVendaResult>(cliente.Invoca("statusVenda", {header, numeroPedidoDMS}));
}

std::unique_ptr<FechamentoVendaResult> TVendaPortTypeSoap::fechaVenda(const FIHeader* header, qint32 numeroPedidoDMS)
{
  return Resultado<FechamentoVendaResult>(cliente.Invoca("fechaVenda", {header, numeroPedidoDMS}));
}

std::unique_ptr<FIResult> TVendaPortTypeSoap::fechaVendaConfirma(const FIHeader* header, qint32 status,
                                                                 const QString& mensagem, qint32 propostaID,
                                                                 qint32 numeroPedidoDMS, const QString& chassi)
{
  // Follows the descriptor, not any grouping by type: with status 1, mensagem "ok", propostaID 7,
  // numeroPedidoDMS 42 and chassi "X", the list is header, 1, "ok", 7, 42, "X".
  return Resultado(
      cliente.Invoca("fechaVendaConfirma", {header, status, mensagem, propostaID, numeroPedidoDMS, chassi}));
}

std::unique_ptr<FIResult> TVendaPortTypeSoap::cancelaPedido(const FIHeader* header, qint32 numeroPedidoDMS)
{
  return Resultado(cliente.Invoca("cancelaPedido", {header, numeroPedidoDMS}));
}

std::unique_ptr<FIResult> TVendaPortTypeSoap::iniciaVenda(const FIHeader* header, const VeiculoIn* veiculo,
                                                          const FichaCadastralPFIn* fichaPF,
                                                          const FichaCadastralPJIn* fichaPJ)
{
  // The record arguments are passed as base-class pointers, not as copies, so the caller's objects
  // must stay alive until the call returns. A nullptr stands for no record.
  return Resultado(cliente.Invoca("iniciaVenda", {header, veiculo, fichaPF, fichaPJ}));
}

std::unique_ptr<VendasAbertasResult> TVendaPortTypeSoap::vendasEmAndamento(const FIHeader* header)
{
  return Resultado<VendasAbertasResult>(cliente.Invoca("vendasEmAndamento", {header}));
}

std::unique_ptr<FIResult> TVendaPortTypeSoap::cancelaVenda(const FIHeader* header, qint32 numeroPedidoDMS)
{
  return Resultado(cliente.Invoca("cancelaVenda", {header, numeroPedidoDMS}));
}

std::unique_ptr<FIResult> TVendaPortTypeSoap::cancelaFaturamento(const FIHeader* header, qint32 numeroPedidoDMS,
                                                                 qint32 numeroNotaFiscal)
{
  return Resultado(cliente.Invoca("cancelaFaturamento", {header, numeroPedidoDMS, numeroNotaFiscal}));
}

void RegistraFiVenda(TRegistroSoap& reg, const TNamespacesFI& ns)
{
  // Capturing by reference is sound because RegistraPortaFI calls the function inside its loop and
  // does not keep it. It runs once per operation, between the header's entry and the result's.
  RegistraPortaFI(reg, VendaPortType::Descricao(), ns, [&](const QString& sOp) {
    const TDescricaoInterface& d = VendaPortType::Descricao();
    // The names must match the descriptor's exactly; an operation that matches none of the
    // branches simply gets no extra entries. Text and record parameters are entered here as
    // nillable, while integer parameters such as propostaID have no entry.
    if (sOp == u"faturaPedido")
      reg.RegistraParametro(d, sOp, QStringLiteral("dataFaturamento"), cfAnulavel, QString());
    else if (sOp == u"fechaVendaConfirma") {
      reg.RegistraParametro(d, sOp, QStringLiteral("mensagem"), cfAnulavel, QString());
      reg.RegistraParametro(d, sOp, QStringLiteral("chassi"), cfAnulavel, QString());
    } else if (sOp == u"iniciaVenda")
      for (const char* p : {"veiculo", "fichaPF", "fichaPJ"})
        reg.RegistraParametro(d, sOp, QLatin1String(p), cfAnulavel, ns.sEntrada);
  });

  // References, because the tables below store the addresses of these strings; both refer to
  // members of ns, which outlives the tables.
  const QString& in = ns.sEntrada;
  const QString& out = ns.sSaida;
  // Holds all thirteen list types declared in FiVenda.h, each with the namespace of its direction.
  // A new list type needs a row here as well as its declaration and definition.
  const std::pair<const TListaSoapInfo*, const QString*> listas[] = {{&Array_Of_VeiculoOut::Info(), &out},
                                                                     {&Array_Of_ReferenciaBancariaIn::Info(), &in},
                                                                     {&Array_Of_EnderecoIn::Info(), &in},
                                                                     {&Array_Of_FornecedorIn::Info(), &in},
                                                                     {&Array_Of_ReceitaFinanceiraOut::Info(), &out},
                                                                     {&Array_Of_ItemAgregadoOut::Info(), &out},
                                                                     {&Array_Of_SisDiaIncidenciaOut::Info(), &out},
                                                                     {&Array_Of_VendaCompletaOut::Info(), &out},
                                                                     {&Array_Of_ReferenciaPessoalOut::Info(), &out},
                                                                     {&Array_Of_FornecedorOut::Info(), &out},
                                                                     {&Array_Of_ReferenciaBancariaOut::Info(), &out},
                                                                     {&Array_Of_ReferenciaPessoalIn::Info(), &in},
                                                                     {&Array_Of_EnderecoOut::Info(), &out}};
  // The list's own sNome doubles as its external name.
  for (const auto& [lista, pNs] : listas)
    reg.RegistraLista(*lista, *pNs, QLatin1String(lista->sNome));

  // A record class missing from this table stays unregistered, and using it in a request makes
  // MontaEnvelopeSoap throw. The header goes to the parameter namespace and the four result
  // classes to the result namespace; the others follow their In or Out side.
  const std::pair<const TClasseSoap*, const QString*> registros[] = {
      {&ReferenciaPessoalOut::ClasseSoap(), &out},
      {&FornecedorOut::ClasseSoap(), &out},
      {&EnderecoOut::ClasseSoap(), &out},
      {&FIHeader::ClasseSoap(), &ns.sParametros},
      {&FichaCadastralPJIn::ClasseSoap(), &in},
      {&VeiculoIn::ClasseSoap(), &in},
      {&FichaCadastralPFIn::ClasseSoap(), &in},
      {&ItemAgregadoOut::ClasseSoap(), &out},
      {&ReferenciaBancariaOut::ClasseSoap(), &out},
      {&ReceitaFinanceiraOut::ClasseSoap(), &out},
      {&PropostaCreditoOut::ClasseSoap(), &out},
      {&ConjugeOut::ClasseSoap(), &out},
      {&FIResult::ClasseSoap(), &ns.sResultado},
      {&VendasAbertasResult::ClasseSoap(), &ns.sResultado},
      {&FechamentoVendaResult::ClasseSoap(), &ns.sResultado},
      {&StatusVendaResult::ClasseSoap(), &ns.sResultado},
      {&VendaCompletaOut::ClasseSoap(), &out},
      {&VeiculoOut::ClasseSoap(), &out},
      {&FichaCadastralPFOut::ClasseSoap(), &out},
      {&SisDiaIncidenciaOut::ClasseSoap(), &out},
      {&FichaCadastralPJOut::ClasseSoap(), &out},
      {&EnderecoIn::ClasseSoap(), &in},
      {&ConjugeIn::ClasseSoap(), &in},
      {&ReferenciaBancariaIn::ClasseSoap(), &in},
      {&FornecedorIn::ClasseSoap(), &in},
      {&ReferenciaPessoalIn::ClasseSoap(), &in}};
  for (const auto& [classe, pNs] : registros) {
    reg.RegistraClasse(*classe, *pNs);
    // Class descriptions are compared by address, so this picks out the FIResult row alone. That
    // is the class that declares message_, whose element is called message.
    if (classe == &FIResult::ClasseSoap())
      reg.RegistraNomeExterno(*classe, QStringLiteral("message_"), QStringLiteral("message"));
  }
}

} // namespace FiVenda
