/*
 * Describes the sale port's data as field-list macros, expands them into record and list classes,
 * and declares the abstract port with its SOAP client. Every field list takes a macro F, so one
 * list can serve both the declaration here and the definition in FiVenda.cpp. Where input and
 * output have the same shape, the list also takes the nested classes as arguments, and thin
 * wrappers bind them to the In or Out side. Calls take borrowed records and plain values and
 * return owned results. RegistraFiVenda has to fill a registry before a client is constructed on
 * it.
 */
#pragma once
// F&I vehicle-sale port: a sale's vehicle and the customer's registration sheet go in
// (iniciaVenda); sales in progress and complete sales with their credit proposal come back.
// Input records belong to the input namespace, output records to the output namespace.

#include "modules/funcoes/soap/FiComum.h"

namespace FiVenda {

// A row gives the kind, the name, the flags and, for a Registro or Lista field, the nested class
// (void otherwise). Row order is the order of the XML elements, so moving a row changes the
// message. All seven fields here are optional: with only cep and numero set, cep is written first,
// then numero, and the other five are left out.
#define EIS_CAMPOS_Endereco_In(F)                                                                                      \
  F(Texto, bairro, FI, void)                                                                                           \
  F(Texto, cep, FI, void)                                                                                              \
  F(Texto, cidade, FI, void)                                                                                           \
  F(Texto, complemento, FI, void)                                                                                      \
  F(Texto, logradouro, FI, void)                                                                                       \
  F(Texto, numero, FI, void)                                                                                           \
  F(Texto, rua, FI, void)
// Not a superset of the input address: it has atual, municipio, tipo and uf, but neither cidade
// nor rua. Code that copies an address from an answer into a new request can carry over bairro,
// cep, complemento, logradouro and numero by name; the remaining fields have no namesake on the
// other side and need an explicit mapping.
#define EIS_CAMPOS_EnderecoOut(F)                                                                                      \
  F(Texto, atual, FI, void)                                                                                            \
  F(Texto, bairro, FI, void)                                                                                           \
  F(Texto, cep, FI, void)                                                                                              \
  F(Texto, complemento, FI, void)                                                                                      \
  F(Texto, logradouro, FI, void)                                                                                       \
  F(Texto, municipio, FI, void)                                                                                        \
  F(Texto, numero, FI, void)                                                                                           \
  F(Texto, tipo, FI, void)                                                                                             \
  F(Texto, uf, FI, void)
// Used for both ReferenciaBancariaIn and ReferenciaBancariaOut, so a row added or removed here
// changes the request and the answer together. clienteDesdeAno and clienteDesdeMes are separate
// optional integers: one may be present without the other, and readers have to check both. Account
// and branch numbers are text, which keeps leading zeros and any check-digit separator.
#define EIS_CAMPOS_ReferenciaBancaria(F)                                                                               \
  F(Texto, agencia, FI, void)                                                                                          \
  F(Texto, banco, FI, void)                                                                                            \
  F(Int32, clienteDesdeAno, FI, void)                                                                                  \
  F(Int32, clienteDesdeMes, FI, void)                                                                                  \
  F(Texto, contatoAgencia, FI, void)                                                                                   \
  F(Texto, limiteChequeEspecial, FI, void)                                                                             \
  F(Texto, numeroConta, FI, void)                                                                                      \
  F(Texto, telefoneAgencia, FI, void)                                                                                  \
  F(Texto, tipoConta, FI, void)
// Shared by the input and output classes. The phone and its extension are text on purpose of form,
// not arithmetic: a ramal of "012" stays "012", where an Int32 field would turn it into 12. All
// four fields are optional, so a reference may arrive with a name and no phone.
#define EIS_CAMPOS_ReferenciaPessoal(F)                                                                                \
  F(Texto, nome, FI, void)                                                                                             \
  F(Texto, ramal, FI, void)                                                                                            \
  F(Texto, telefone, FI, void)                                                                                         \
  F(Texto, tipoRelacao, FI, void)
// Close to the personal reference but not interchangeable with it: contato takes the place of
// tipoRelacao and comes first rather than last. Since names and order both show in the XML, the
// two lists cannot be merged. Both sides of the exchange use this one.
#define EIS_CAMPOS_Fornecedor(F)                                                                                       \
  F(Texto, contato, FI, void)                                                                                          \
  F(Texto, nome, FI, void)                                                                                             \
  F(Texto, ramal, FI, void)                                                                                            \
  F(Texto, telefone, FI, void)
// Endereco is the class of the one nested record, enderecoComercial, and is the sole difference
// between the input and output spouse. It must be a record class, not a list class, because the
// row's kind is Registro. cpf and rg are text and so keep leading zeros: "012" would become 12 as
// an integer. tempoServicoAnos and tempoServicoMeses are independent fields, and nothing here
// converts between them or limits the months to 11.
#define EIS_CAMPOS_CONJUGE(F, Endereco)                                                                                \
  F(Texto, cpf, FI, void)                                                                                              \
  F(Texto, dataNascimento, FI, void)                                                                                   \
  F(Texto, empresaCNPJ, FI, void)                                                                                      \
  F(Texto, empresaNome, FI, void)                                                                                      \
  F(Texto, empresaTelefone, FI, void)                                                                                  \
  F(Registro, enderecoComercial, FI, Endereco)                                                                         \
  F(Int32, nacionalidade, FI, void)                                                                                    \
  F(Texto, naturalidadeMunicipio, FI, void)                                                                            \
  F(Texto, naturalidadeUF, FI, void)                                                                                   \
  F(Texto, nome, FI, void)                                                                                             \
  F(Texto, ocupacao, FI, void)                                                                                         \
  F(Texto, renda, FI, void)                                                                                            \
  F(Texto, rg, FI, void)                                                                                               \
  F(Texto, rgDataEmissao, FI, void)                                                                                    \
  F(Texto, rgOrgaoEmissor, FI, void)                                                                                   \
  F(Texto, rgOrgaoEmissorUF, FI, void)                                                                                 \
  F(Int32, tempoServicoAnos, FI, void)                                                                                 \
  F(Int32, tempoServicoMeses, FI, void)
// Conjuge must be a record class, while Enderecos, RefBancarias and RefPessoais must be Array_Of_
// classes, because their rows have the kind Lista. Presence matters apart from the value:
// quantidadeDependentes set to 0 is written as 0, while an unset one is left out of the envelope.
// estadoCivil, grauInstrucao, nacionalidade and tipoTelefonePrincipal are bare integers with no
// range or enumeration attached, so a wrong code passes through this layer unnoticed. Dates are
// text too, with no format enforced.
#define EIS_CAMPOS_FICHA_PF(F, Conjuge, Enderecos, RefBancarias, RefPessoais)                                          \
  F(Texto, CNH, FI, void)                                                                                              \
  F(Registro, conjuge, FI, Conjuge)                                                                                    \
  F(Texto, cpf, FI, void)                                                                                              \
  F(Texto, dataEmissaoCNH, FI, void)                                                                                   \
  F(Texto, dataNascimento, FI, void)                                                                                   \
  F(Texto, email, FI, void)                                                                                            \
  F(Lista, enderecos, FI, Enderecos)                                                                                   \
  F(Int32, estadoCivil, FI, void)                                                                                      \
  F(Texto, fax, FI, void)                                                                                              \
  F(Int32, grauInstrucao, FI, void)                                                                                    \
  F(Int32, nacionalidade, FI, void)                                                                                    \
  F(Texto, naturalidadeMunicipio, FI, void)                                                                            \
  F(Texto, naturalidadeUF, FI, void)                                                                                   \
  F(Texto, nome, FI, void)                                                                                             \
  F(Texto, nomeMae, FI, void)                                                                                          \
  F(Texto, nomePai, FI, void)                                                                                          \
  F(Texto, observacao, FI, void)                                                                                       \
  F(Int32, quantidadeDependentes, FI, void)                                                                            \
  F(Lista, referenciasBancarias, FI, RefBancarias)                                                                     \
  F(Lista, referenciasPessoais, FI, RefPessoais)                                                                       \
  F(Texto, rg, FI, void)                                                                                               \
  F(Texto, rgDataEmissao, FI, void)                                                                                    \
  F(Texto, rgOrgaoEmissor, FI, void)                                                                                   \
  F(Texto, rgOrgaoEmissorUF, FI, void)                                                                                 \
  F(Texto, sexo, FI, void)                                                                                             \
  F(Texto, telefoneCelular, FI, void)                                                                                  \
  F(Texto, telefoneResidencial, FI, void)                                                                              \
  F(Int32, tipoTelefonePrincipal, FI, void)
// Unlike the individual's sheet, this one holds a single address record instead of a list, and a
// list of suppliers where the other has personal references. Endereco is therefore a record class,
// and Fornecedores and RefBancarias are list classes. capitalSocial is text and
// quantidadeEmpregados an integer, so code that fills the sheet formats the first itself.
// formaConstituicao and origemCapital are plain integers that are not checked against any set of
// values here.
#define EIS_CAMPOS_FICHA_PJ(F, Endereco, Fornecedores, RefBancarias)                                                   \
  F(Texto, capitalSocial, FI, void)                                                                                    \
  F(Texto, cnpj, FI, void)                                                                                             \
  F(Texto, dataFundacao, FI, void)                                                                                     \
  F(Texto, email, FI, void)                                                                                            \
  F(Registro, endereco, FI, Endereco)                                                                                  \
  F(Int32, formaConstituicao, FI, void)                                                                                \
  F(Lista, fornecedores, FI, Fornecedores)                                                                             \
  F(Texto, nomeContador, FI, void)                                                                                     \
  F(Texto, observacao, FI, void)                                                                                       \
  F(Int32, origemCapital, FI, void)                                                                                    \
  F(Int32, quantidadeEmpregados, FI, void)                                                                             \
  F(Texto, ramoAtividade, FI, void)                                                                                    \
  F(Texto, razaoSocial, FI, void)                                                                                      \
  F(Lista, referenciasBancarias, FI, RefBancarias)                                                                     \
  F(Texto, registroJuntaComercial, FI, void)                                                                           \
  F(Texto, telefone, FI, void)                                                                                         \
  F(Texto, telefoneContador, FI, void)
// Used for the input side alone, as the veiculo argument of iniciaVenda. numeroPropostaDMS is
// text, whereas the operations take numeroPedidoDMS as a qint32, so code holding such a number as
// an integer has to format it for this record. The colour, model and FIPE codes are text as well,
// which preserves leading zeros: "0042" stays as it is. valorVeiculo is text, so its decimal
// separator is whatever the caller writes.
#define EIS_CAMPOS_VeiculoIn(F)                                                                                        \
  F(Int32, anoFabricacao, FI, void)                                                                                    \
  F(Int32, anoModelo, FI, void)                                                                                        \
  F(Texto, chassi, FI, void)                                                                                           \
  F(Texto, codigoCor, FI, void)                                                                                        \
  F(Texto, codigoFIPE, FI, void)                                                                                       \
  F(Texto, codigoModelo, FI, void)                                                                                     \
  F(Texto, combustivel, FI, void)                                                                                      \
  F(Texto, cpfVendedor, FI, void)                                                                                      \
  F(Texto, descricaoCor, FI, void)                                                                                     \
  F(Texto, descricaoModelo, FI, void)                                                                                  \
  F(Texto, numeroPropostaDMS, FI, void)                                                                                \
  F(Int32, origemVeiculo, FI, void)                                                                                    \
  F(Texto, pacoteBasico, FI, void)                                                                                     \
  F(Texto, pacoteOpcionais, FI, void)                                                                                  \
  F(Texto, placa, FI, void)                                                                                            \
  F(Int32, quantidadePortas, FI, void)                                                                                 \
  F(Texto, renavam, FI, void)                                                                                          \
  F(Texto, tipo, FI, void)                                                                                             \
  F(Texto, valorVeiculo, FI, void)
// A five-field summary, not the output twin of VeiculoIn: the two share just chassi, cpfVendedor
// and numeroPropostaDMS. propostaId is text and spelled with a small d, while reabrirVenda and
// fechaVendaConfirma take a qint32 propostaID. Carrying it over means converting, "57" to 57, and
// checking the ok flag of QString::toInt, because a failed conversion returns 0.
#define EIS_CAMPOS_VeiculoOut(F)                                                                                       \
  F(Texto, chassi, FI, void)                                                                                           \
  F(Texto, cpfVendedor, FI, void)                                                                                      \
  F(Texto, dataInicioVenda, FI, void)                                                                                  \
  F(Texto, numeroPropostaDMS, FI, void)                                                                                \
  F(Texto, propostaId, FI, void)
// quantidade is an integer but the amounts are text, so a total needs parsing first: quantity 3
// with a valorUnitario of "10.50" gives 31.50 only after the text has become a decimal. cortesia
// and embutidoFinanciamento are text rather than booleans; this list does not fix which words mean
// yes or no, so compare them with care.
#define EIS_CAMPOS_ItemAgregadoOut(F)                                                                                  \
  F(Texto, codigo, FI, void)                                                                                           \
  F(Texto, codigoFornecedor, FI, void)                                                                                 \
  F(Texto, cortesia, FI, void)                                                                                         \
  F(Texto, descricao, FI, void)                                                                                        \
  F(Texto, embutidoFinanciamento, FI, void)                                                                            \
  F(Int32, quantidade, FI, void)                                                                                       \
  F(Int32, tipo, FI, void)                                                                                             \
  F(Texto, valorRepasse, FI, void)                                                                                     \
  F(Texto, valorUnitario, FI, void)
// Expected and actual receipt dates are separate optional fields, so an entry may carry the first
// without the second. The value, discounts and withholdings are text and arrive exactly as sent:
// "0.10" keeps its last zero, which a floating-point field would lose. Nothing here checks that
// the withholdings add up to anything.
#define EIS_CAMPOS_ReceitaFinanceiraOut(F)                                                                             \
  F(Texto, dataPrevisaoRecebimento, FI, void)                                                                          \
  F(Texto, dataRecebimento, FI, void)                                                                                  \
  F(Int32, tipo, FI, void)                                                                                             \
  F(Texto, valor, FI, void)                                                                                            \
  F(Texto, valorDescontosGerais, FI, void)                                                                             \
  F(Texto, valorRetencaoCSSL, FI, void)                                                                                \
  F(Texto, valorRetencaoIR, FI, void)                                                                                  \
  F(Texto, valorRetencaoPISCOFINS, FI, void)
// Reached through ultimaPropostaCredito, a single record, so a sale carries at most one of these.
// The rows are not fully alphabetical: fator stands after two rows whose names begin with m. Leave
// it there, since sorting would change the declared element order. calco and fator are integers,
// while the commission percentages that go with those names are text. status, too, is an integer
// with no enumeration here.
#define EIS_CAMPOS_PropostaCreditoOut(F)                                                                               \
  F(Int32, calco, FI, void)                                                                                            \
  F(Int32, codigo, FI, void)                                                                                           \
  F(Texto, codigoBanco, FI, void)                                                                                      \
  F(Texto, codigoPlano, FI, void)                                                                                      \
  F(Texto, coeficiente, FI, void)                                                                                      \
  F(Texto, dataEnvio, FI, void)                                                                                        \
  F(Texto, dataPagamento, FI, void)                                                                                    \
  F(Texto, dataPrevisaoPagamento, FI, void)                                                                            \
  F(Texto, dataRetorno, FI, void)                                                                                      \
  F(Texto, morlitzCodigoParcela, FI, void)                                                                             \
  F(Texto, morlitzCodigoPlano, FI, void)                                                                               \
  F(Int32, fator, FI, void)                                                                                            \
  F(Texto, megaData, FI, void)                                                                                         \
  F(Int32, numeroParcelas, FI, void)                                                                                   \
  F(Texto, observacao, FI, void)                                                                                       \
  F(Texto, percentualComissaoCalco, FI, void)                                                                          \
  F(Texto, percentualComissaoFator, FI, void)                                                                          \
  F(Texto, plus, FI, void)                                                                                             \
  F(Int32, status, FI, void)                                                                                           \
  F(Texto, tab, FI, void)                                                                                              \
  F(Texto, tacRetorno, FI, void)                                                                                       \
  F(Texto, tacVenda, FI, void)                                                                                         \
  F(Texto, taxaMes, FI, void)                                                                                          \
  F(Texto, taxaRegistroCartorio, FI, void)                                                                             \
  F(Int32, tipoFinanciamento, FI, void)                                                                                \
  F(Texto, valorBonusFixo, FI, void)                                                                                   \
  F(Texto, valorEntrada, FI, void)                                                                                     \
  F(Texto, valorFinanciado, FI, void)                                                                                  \
  F(Texto, valorReceberBanco, FI, void)
// Items of the incidencias list of a complete sale. embutidoFinanciamento and valorRepasse also
// occur in ItemAgregadoOut, but the two classes have no common base below TRemotable, so code that
// handles both has to read each by its own type. All six fields are text, amounts included.
#define EIS_CAMPOS_SisDiaIncidenciaOut(F)                                                                              \
  F(Texto, brinde, FI, void)                                                                                           \
  F(Texto, embutidoFinanciamento, FI, void)                                                                            \
  F(Texto, incidencia, FI, void)                                                                                       \
  F(Texto, tipoRetorno, FI, void)                                                                                      \
  F(Texto, valorRepasse, FI, void)                                                                                     \
  F(Texto, valorVenda, FI, void)
// The root of the largest answer: three nested records (fichaPF, fichaPJ, ultimaPropostaCredito)
// and three lists hang from it. The Out classes are named directly, as there is no input twin.
// They are declared further down, which works because a macro body is looked up only when
// expanded; the VendaCompletaOut declaration must therefore stay after theirs. Nothing links
// tipoPessoa to the sheet that is present, so check fichaPF and fichaPJ themselves. codigoProposta
// is an integer here, unlike the text propostaId of VeiculoOut.
#define EIS_CAMPOS_VendaCompletaOut(F)                                                                                 \
  F(Int32, anoFabricacao, FI, void)                                                                                    \
  F(Int32, anoModelo, FI, void)                                                                                        \
  F(Texto, chassi, FI, void)                                                                                           \
  F(Texto, codigoCor, FI, void)                                                                                        \
  F(Texto, codigoLojaDMS, FI, void)                                                                                    \
  F(Texto, codigoModelo, FI, void)                                                                                     \
  F(Int32, codigoProposta, FI, void)                                                                                   \
  F(Int32, codigoPropostaDMS, FI, void)                                                                                \
  F(Texto, cpfCNPJ, FI, void)                                                                                          \
  F(Texto, cpfVendedor, FI, void)                                                                                      \
  F(Texto, dataAutorizacaoFaturamento, FI, void)                                                                       \
  F(Texto, dataCancelamento, FI, void)                                                                                 \
  F(Texto, dataFechamento, FI, void)                                                                                   \
  F(Texto, dataNotaVendaDMS, FI, void)                                                                                 \
  F(Texto, dataVenda, FI, void)                                                                                        \
  F(Texto, descricaoCor, FI, void)                                                                                     \
  F(Texto, descricaoModelo, FI, void)                                                                                  \
  F(Registro, fichaPF, FI, FichaCadastralPFOut)                                                                        \
  F(Registro, fichaPJ, FI, FichaCadastralPJOut)                                                                        \
  F(Int32, fonteFinanciamento, FI, void)                                                                               \
  F(Lista, incidencias, FI, Array_Of_SisDiaIncidenciaOut)                                                              \
  F(Lista, itensAgregados, FI, Array_Of_ItemAgregadoOut)                                                               \
  F(Texto, nomeCliente, FI, void)                                                                                      \
  F(Texto, observacao, FI, void)                                                                                       \
  F(Int32, origemVeiculo, FI, void)                                                                                    \
  F(Texto, pacoteBasico, FI, void)                                                                                     \
  F(Texto, pacoteOpcionais, FI, void)                                                                                  \
  F(Texto, placa, FI, void)                                                                                            \
  F(Int32, quantidadePortas, FI, void)                                                                                 \
  F(Lista, receitasFinanceiras, FI, Array_Of_ReceitaFinanceiraOut)                                                     \
  F(Texto, telefoneCliente, FI, void)                                                                                  \
  F(Texto, tipoPessoa, FI, void)                                                                                       \
  F(Texto, tipoVeiculo, FI, void)                                                                                      \
  F(Registro, ultimaPropostaCredito, FI, PropostaCreditoOut)                                                           \
  F(Texto, valorEntradaEspecie, FI, void)                                                                              \
  F(Texto, valorEntradaVU, FI, void)                                                                                   \
  F(Texto, valorNotaFiscal, FI, void)                                                                                  \
  F(Texto, valorTroco, FI, void)                                                                                       \
  F(Texto, valorVeiculo, FI, void)

// Fixes the nested class so that the list takes F alone, the form in which the other field lists
// are handed to the declaration and definition macros. The spouse's business address is then
// written with cidade and rua.
#define EIS_CAMPOS_ConjugeIn(F) EIS_CAMPOS_CONJUGE(F, EnderecoIn)
// Same rows as the input spouse, but enderecoComercial is read as EnderecoOut, so its town is in
// municipio and its state in uf, a field the input address does not have.
#define EIS_CAMPOS_ConjugeOut(F) EIS_CAMPOS_CONJUGE(F, EnderecoOut)
// The classes are bound by position: spouse, addresses, bank references, personal references. The
// preprocessor checks their number and not their meaning, so swapping the last two would put bank
// references under referenciasPessoais.
#define EIS_CAMPOS_FichaCadastralPFIn(F)                                                                               \
  EIS_CAMPOS_FICHA_PF(F, ConjugeIn, Array_Of_EnderecoIn, Array_Of_ReferenciaBancariaIn, Array_Of_ReferenciaPessoalIn)
// Each argument is the Out counterpart of the input sheet's. Mixing in an In class would bring a
// type registered in the input namespace into an answer whose other records belong to the output
// one.
#define EIS_CAMPOS_FichaCadastralPFOut(F)                                                                              \
  EIS_CAMPOS_FICHA_PF(F, ConjugeOut, Array_Of_EnderecoOut, Array_Of_ReferenciaBancariaOut,                             \
                      Array_Of_ReferenciaPessoalOut)
// The order differs from the individual's sheet: a single address record first, then the
// suppliers, then the bank references. There is no argument for personal references, because this
// sheet has no such row.
#define EIS_CAMPOS_FichaCadastralPJIn(F)                                                                               \
  EIS_CAMPOS_FICHA_PJ(F, EnderecoIn, Array_Of_FornecedorIn, Array_Of_ReferenciaBancariaIn)
// Used by the fichaPJ field of a complete sale. Its address is an EnderecoOut, so a sheet that was
// read cannot be assigned to the input type and sent back; each field has to be copied.
#define EIS_CAMPOS_FichaCadastralPJOut(F)                                                                              \
  EIS_CAMPOS_FICHA_PJ(F, EnderecoOut, Array_Of_FornecedorOut, Array_Of_ReferenciaBancariaOut)
// Lists just what this result adds; message_ and statusCode come from the FIResult base class. The
// items are the five-field VeiculoOut summaries, not complete sales.
#define EIS_CAMPOS_VendasAbertasResult(F) F(Lista, vendas, FI, Array_Of_VeiculoOut)
// The element is called vendas here too, but its items are VendaCompletaOut. The two results are
// therefore not interchangeable, and code written for one list does not fit the other's items.
#define EIS_CAMPOS_FechamentoVendaResult(F) F(Lista, vendas, FI, Array_Of_VendaCompletaOut)
// A field apart from the inherited statusCode, and one that shares its name with the operation
// that returns it. It may be missing or nil, whereas statusCode is optional but not nillable, so
// check for presence before trusting a 0.
#define EIS_CAMPOS_StatusVendaResult(F) F(Int32, statusVenda, FI, void)

// Input records and lists.
EIS_SOAP_REGISTRO(EnderecoIn, TRemotable, EIS_CAMPOS_Endereco_In)
EIS_SOAP_REGISTRO(ReferenciaBancariaIn, TRemotable, EIS_CAMPOS_ReferenciaBancaria)
EIS_SOAP_REGISTRO(ReferenciaPessoalIn, TRemotable, EIS_CAMPOS_ReferenciaPessoal)
EIS_SOAP_REGISTRO(FornecedorIn, TRemotable, EIS_CAMPOS_Fornecedor)
EIS_SOAP_LISTA(Array_Of_EnderecoIn, EnderecoIn)
EIS_SOAP_LISTA(Array_Of_ReferenciaBancariaIn, ReferenciaBancariaIn)
EIS_SOAP_LISTA(Array_Of_ReferenciaPessoalIn, ReferenciaPessoalIn)
EIS_SOAP_LISTA(Array_Of_FornecedorIn, FornecedorIn)
EIS_SOAP_REGISTRO(ConjugeIn, TRemotable, EIS_CAMPOS_ConjugeIn)
EIS_SOAP_REGISTRO(FichaCadastralPFIn, TRemotable, EIS_CAMPOS_FichaCadastralPFIn)
EIS_SOAP_REGISTRO(FichaCadastralPJIn, TRemotable, EIS_CAMPOS_FichaCadastralPJIn)
EIS_SOAP_REGISTRO(VeiculoIn, TRemotable, EIS_CAMPOS_VeiculoIn)

// Output records and lists.
EIS_SOAP_REGISTRO(EnderecoOut, TRemotable, EIS_CAMPOS_EnderecoOut)
EIS_SOAP_REGISTRO(ReferenciaBancariaOut, TRemotable, EIS_CAMPOS_ReferenciaBancaria)
EIS_SOAP_REGISTRO(ReferenciaPessoalOut, TRemotable, EIS_CAMPOS_ReferenciaPessoal)
EIS_SOAP_REGISTRO(FornecedorOut, TRemotable, EIS_CAMPOS_Fornecedor)
EIS_SOAP_LISTA(Array_Of_EnderecoOut, EnderecoOut)
EIS_SOAP_LISTA(Array_Of_ReferenciaBancariaOut, ReferenciaBancariaOut)
EIS_SOAP_LISTA(Array_Of_ReferenciaPessoalOut, ReferenciaPessoalOut)
EIS_SOAP_LISTA(Array_Of_FornecedorOut, FornecedorOut)
EIS_SOAP_REGISTRO(ConjugeOut, TRemotable, EIS_CAMPOS_ConjugeOut)
EIS_SOAP_REGISTRO(FichaCadastralPFOut, TRemotable, EIS_CAMPOS_FichaCadastralPFOut)
EIS_SOAP_REGISTRO(FichaCadastralPJOut, TRemotable, EIS_CAMPOS_FichaCadastralPJOut)
EIS_SOAP_REGISTRO(VeiculoOut, TRemotable, EIS_CAMPOS_VeiculoOut)
EIS_SOAP_REGISTRO(ItemAgregadoOut, TRemotable, EIS_CAMPOS_ItemAgregadoOut)
EIS_SOAP_REGISTRO(ReceitaFinanceiraOut, TRemotable, EIS_CAMPOS_ReceitaFinanceiraOut)
EIS_SOAP_REGISTRO(PropostaCreditoOut, TRemotable, EIS_CAMPOS_PropostaCreditoOut)
EIS_SOAP_REGISTRO(SisDiaIncidenciaOut, TRemotable, EIS_CAMPOS_SisDiaIncidenciaOut)
EIS_SOAP_LISTA(Array_Of_VeiculoOut, VeiculoOut)
EIS_SOAP_LISTA(Array_Of_ItemAgregadoOut, ItemAgregadoOut)
EIS_SOAP_LISTA(Array_Of_ReceitaFinanceiraOut, ReceitaFinanceiraOut)
EIS_SOAP_LISTA(Array_Of_SisDiaIncidenciaOut, SisDiaIncidenciaOut)
EIS_SOAP_REGISTRO(VendaCompletaOut, TRemotable, EIS_CAMPOS_VendaCompletaOut)
EIS_SOAP_LISTA(Array_Of_VendaCompletaOut, VendaCompletaOut)

// Header and results of the port.
EIS_SOAP_REGISTRO(FIHeader, TRemotable, EIS_CAMPOS_FIHeader)
EIS_SOAP_REGISTRO(FIResult, TRemotable, EIS_CAMPOS_FIResult)
EIS_SOAP_REGISTRO(VendasAbertasResult, FIResult, EIS_CAMPOS_VendasAbertasResult)
EIS_SOAP_REGISTRO(FechamentoVendaResult, FIResult, EIS_CAMPOS_FechamentoVendaResult)
EIS_SOAP_REGISTRO(StatusVendaResult, FIResult, EIS_CAMPOS_StatusVendaResult)

class VendaPortType : public IInvokable
{
public:
  // The single description used both to register the port and to look up its operations. It is a
  // function-local static, so the reference stays valid after the call and may be kept.
  static const TDescricaoInterface& Descricao();
  // Identifies the sale by propostaID, unlike the operations that take numeroPedidoDMS. Both are
  // qint32, so the compiler accepts one for the other.
  virtual std::unique_ptr<FIResult> reabrirVenda(const FIHeader* header, qint32 propostaID) = 0;
  // The order number comes before the invoice number, and both are plain integers. dataFaturamento
  // is sent as the text it is given: no format is imposed and no date is checked here, so the
  // caller must already have it in the form the service expects.
  virtual std::unique_ptr<FIResult> faturaPedido(const FIHeader* header, qint32 numeroPedidoDMS,
                                                 qint32 numeroNotaFiscal, const QString& dataFaturamento) = 0;
  // The answer's statusVenda field holds the state of the sale, and the inherited statusCode and
  // message_ come along in the same record. The pointer is null when the answer carries no result,
  // so test it before reading either.
  virtual std::unique_ptr<StatusVendaResult> statusVenda(const FIHeader* header, qint32 numeroPedidoDMS) = 0;
  // Although one order number goes in, the result holds a list of complete sales. Callers should
  // loop over vendas and cope with an empty or absent list instead of taking the first item for
  // granted.
  virtual std::unique_ptr<FechamentoVendaResult> fechaVenda(const FIHeader* header, qint32 numeroPedidoDMS) = 0;
  // Three of the arguments are qint32 and easily confused: status first, then propostaID, then
  // numeroPedidoDMS, with mensagem between the first two. For proposal 7 and order 42 the call
  // ends in 7, 42, chassi; writing 42, 7 compiles just as well and sends the numbers under the
  // wrong names.
  virtual std::unique_ptr<FIResult> fechaVendaConfirma(const FIHeader* header, qint32 status, const QString& mensagem,
                                                       qint32 propostaID, qint32 numeroPedidoDMS,
                                                       const QString& chassi) = 0;
  // Has the same signature as cancelaVenda. The two differ only in the operation name that is
  // sent, so choosing the wrong one shows up neither at compile time nor in the arguments.
  virtual std::unique_ptr<FIResult> cancelaPedido(const FIHeader* header, qint32 numeroPedidoDMS) = 0;
  // Both sheets are always parameters of the call, and nullptr stands for the one that does not
  // apply. Nothing at this level demands exactly one of them, so passing two or none is not caught
  // here. The caller keeps ownership of all four records.
  virtual std::unique_ptr<FIResult> iniciaVenda(const FIHeader* header, const VeiculoIn* veiculo,
                                                const FichaCadastralPFIn* fichaPF,
                                                const FichaCadastralPJIn* fichaPJ) = 0;
  // Needs just the header, which also means there is no argument for filtering or paging. The
  // caller owns the returned result together with its list of vehicle summaries.
  virtual std::unique_ptr<VendasAbertasResult> vendasEmAndamento(const FIHeader* header) = 0;
  // Takes the order number, not the proposal number that reabrirVenda uses, so code that cancels a
  // sale and then reopens it needs to have both at hand.
  virtual std::unique_ptr<FIResult> cancelaVenda(const FIHeader* header, qint32 numeroPedidoDMS) = 0;
  // Takes the order and the invoice, in the same sequence as faturaPedido: for order 10 and
  // invoice 20 the arguments are header, 10, 20.
  virtual std::unique_ptr<FIResult> cancelaFaturamento(const FIHeader* header, qint32 numeroPedidoDMS,
                                                       qint32 numeroNotaFiscal) = 0;
};

// Implements each operation as one synchronous request through the client and keeps no state
// between calls. Errors are not turned into result codes: transport failures leave as
// ESOAPHTTPException and SOAP faults as exceptions as well, so a returned record means that an
// answer was read, while its statusCode still has to be examined.
class TVendaPortTypeSoap : public VendaPortType
{
public:
  // The literal must match the name in Descricao, because the client looks the interface up by it
  // and throws std::invalid_argument if it is not registered. The client keeps a pointer to the
  // registry, so the registry must outlive this object.
  TVendaPortTypeSoap(const TRegistroSoap& registro, const QString& sUrl) : cliente(registro, "VendaPortType", sUrl) {}
  std::unique_ptr<FIResult> reabrirVenda(const FIHeader* header, qint32 propostaID) override;
  std::unique_ptr<FIResult> faturaPedido(const FIHeader* header, qint32 numeroPedidoDMS, qint32 numeroNotaFiscal,
                                         const QString& dataFaturamento) override;
  std::unique_ptr<StatusVendaResult> statusVenda(const FIHeader* header, qint32 numeroPedidoDMS) override;
  std::unique_ptr<FechamentoVendaResult> fechaVenda(const FIHeader* header, qint32 numeroPedidoDMS) override;
  std::unique_ptr<FIResult> fechaVendaConfirma(const FIHeader* header, qint32 status, const QString& mensagem,
                                               qint32 propostaID, qint32 numeroPedidoDMS,
                                               const QString& chassi) override;
  std::unique_ptr<FIResult> cancelaPedido(const FIHeader* header, qint32 numeroPedidoDMS) override;
  std::unique_ptr<FIResult> iniciaVenda(const FIHeader* header, const VeiculoIn* veiculo,
                                        const FichaCadastralPFIn* fichaPF, const FichaCadastralPJIn* fichaPJ) override;
  std::unique_ptr<VendasAbertasResult> vendasEmAndamento(const FIHeader* header) override;
  std::unique_ptr<FIResult> cancelaVenda(const FIHeader* header, qint32 numeroPedidoDMS) override;
  std::unique_ptr<FIResult> cancelaFaturamento(const FIHeader* header, qint32 numeroPedidoDMS,
                                               qint32 numeroNotaFiscal) override;

private:
  // Held by value, so the endpoint and the interface chosen at construction last as long as the
  // port object.
  TClienteSoap cliente;
};

// Call it on a registry before building a TVendaPortTypeSoap on that registry. The namespaces
// given here are the ones written into requests and expected in answers, so they must be the
// provider's; leaving out ns takes the defaults of TNamespacesFI.
void RegistraFiVenda(TRegistroSoap& registro, const TNamespacesFI& ns = {});

} // namespace FiVenda
