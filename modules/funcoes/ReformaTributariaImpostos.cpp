// The CBS, IBS and IS rows of an issued invoice: one FAT_MOVIMENTO_IMPOSTOS row per line, its
// values computed by the tax-calculation web API, copied from the invoice the line refers to, or
// kept as entered in the back office, and the totals written into the invoice header.
//
// The rows of one invoice are written together: any stop (a customer without postal code, a
// refused calculation, a refused CST, a referenced invoice without tax rows, a database error,
// a request without any answer) is written to the day's log of the tax calculation and rolls
// the rows back with the transaction (the caller's, or the operation's own when none was open).
#include "modules/funcoes/FuncoesGerais.h"

#include "modules/funcoes/ApiTributacao.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"

namespace {

// QString::number ignores the locale, so 1234.5 becomes "1234.50" with a point on any workstation
// and can stand in a statement as a number.
QString Dinheiro(double d) { return QString::number(d, 'f', 2); }
// Money, or null for zero and below.
QString DinheiroOuNulo(double d) { return d > 0 ? Dinheiro(d) : QStringLiteral("null"); }
// Four decimals for the effective rates, which two would cut: 8.8125 stays "8.8125". Zero and
// below become null.
QString QuatroOuNulo(double d) { return d > 0 ? QString::number(d, 'f', 4) : QStringLiteral("null"); }
// Ids and codes below 1 mean that there is none, so they are written as null and not as 0.
QString InteiroOuNulo(int i) { return i < 1 ? QStringLiteral("null") : QString::number(i); }
QString TextoOuNulo(const QString& s) { return s.isEmpty() ? QStringLiteral("null") : QuotedStr(s); }

// A stop of the work: its message for the user (sPfMensagem), the database's text
// (sPfMsgException), or only a line of the log (the user was told already, or nothing is said).
struct TParada
{
  // The log takes the first text that is not empty, in the order of these three fields.
  QString sMensagem;
  QString sExcecao;
  // Filled only by stops that leave the other two texts empty; the default lets the other stops
  // name just two values.
  QString sLog{};
};

} // namespace

// The base is the item value plus the first addition, less the taxes and the second addition. An
// item of 100 with taxes of 18 gives 82, and 77 when the flag is "S" and the other ICMS is 5. For
// customers abroad the first addition carries the import costs with the IS value, and the second
// the import taxes.
double TFuncoesGeraisReforma::CalculaBaseImpostos(const QString& sPfTipoItem, const QString& sPfCalculaIcmsNaoGrava,
                                                  double dPfValorItem, double dPfImpostos, double dPfIcmsOutros,
                                                  double dPfAdicional1, double dPfAdicional2)
{
  double dBase = dPfValorItem + dPfAdicional1 - (dPfImpostos + dPfAdicional2);
  if (sPfCalculaIcmsNaoGrava == u"S" && dPfIcmsOutros > 0)
    dBase -= dPfIcmsOutros;
  // A negative base is replaced and not cut to 0: type L takes the sum of the deductions, any
  // other type the sum before deductions. With a value of 10 and taxes of 30 the result is 30 for
  // L and 10 otherwise; the ICMS deduction plays no part in either.
  if (dBase < 0)
    dBase = sPfTipoItem == u"L" ? dPfImpostos + dPfAdicional2 : dPfValorItem + dPfAdicional1;
  return dBase;
}

// Asks the general numbering for an id and accepts it only if the table has no row with it yet; a
// number already in use is dropped and the next one is asked for. It is called once for each row
// to insert.
QString TFuncoesGeraisReforma::BuscaIdMovImp()
{
  for (;;) {
    const int iNumero = pPvGeral->BuscaProximoNumeroTran(
        pPvConexao->SQLConnection(), 1, 1, QStringLiteral("FAT_MOVIMENTO_IMPOSTOS"), QStringLiteral("ID_MOV_IMP"), 1);
    // A numbering that answers nothing usable would repeat forever.
    if (iNumero < 1)
      throw EDatabaseError(QStringLiteral("Não foi possível numerar FAT_MOVIMENTO_IMPOSTOS.ID_MOV_IMP."));
    if (pPvConexao
            ->Consulta(QStringLiteral("select 1 UM from FAT_MOVIMENTO_IMPOSTOS where ID_MOV_IMP = :ID"),
                       {{QStringLiteral("ID"), iNumero}})
            .Vazio())
      return QString::number(iNumero);
  }
}

// ---- address of the taxed customer -----------------------------------------------------------

void TFuncoesGeraisReforma::BuscaEnderecoCliente(int iPfCliente, QString& sPfUf, QString& sPfMunicipio,
                                                 int& iPfCategoriaCliente)
{
  // The postal code table is joined from the left, so a customer whose code is blank or unknown
  // still gives state and category, only without a municipality. InsereMovimentoImpostos stops on
  // that empty municipality unless the state is EX.
  const TResultadoConsulta Cliente = pPvConexao->Consulta(
      QStringLiteral("select C.ENDERECO_MALA, C.CATEGORIA, C.UF_ENTREGA, C.UF_COBRANCA, CE.COD_MUNICIPIO MUN_ENTREGA, "
                     "CC.COD_MUNICIPIO MUN_COBRANCA from FAT_CLIENTE C left join FAT_CEP CE on CE.CEP = C.CEP_ENTREGA "
                     "left join FAT_CEP CC on CC.CEP = C.CEP_COBRANCA where C.CLIENTE = :CLIENTE"),
      {{QStringLiteral("CLIENTE"), iPfCliente}});
  // For an unknown customer the three outputs stay as they came in;
  // RetornaUfMunicipioCategoriaCliente clears state and municipality beforehand.
  if (Cliente.Vazio())
    return;
  // The value 2 selects the billing address; any other value takes the delivery address. State and
  // municipality are then read from the same side, so they cannot come from two addresses.
  const bool bCobranca = Cliente.Inteiro(0, QStringLiteral("ENDERECO_MALA")) == 2;
  sPfUf = Cliente.Texto(0, bCobranca ? QStringLiteral("UF_COBRANCA") : QStringLiteral("UF_ENTREGA")).trimmed();
  sPfMunicipio = Cliente.Texto(0, bCobranca ? QStringLiteral("MUN_COBRANCA") : QStringLiteral("MUN_ENTREGA")).trimmed();
  iPfCategoriaCliente = Cliente.Inteiro(0, QStringLiteral("CATEGORIA"));
}

// Finds state, municipality and category from one of the customer's numbered addresses. With an
// address number above 0 it reads that address of iPfClienteEntrega; otherwise it takes customer
// and address from the cash-desk sale of the contact. The state comes from the postal code table
// and not from the customer.
void TFuncoesGeraisReforma::BuscaEnderecoFrenteCaixa(int iPfNroEndereco, int iPfClienteEntrega, int iPfEmpresaDest,
                                                     int iPfRevendaDest, int iPfContato, QString& sPfUf,
                                                     QString& sPfMunicipio, int& iPfCategoriaCliente)
{
  TResultadoConsulta Endereco;
  if (iPfNroEndereco > 0) {
    Endereco = pPvConexao->Consulta(
        QStringLiteral("select C.CATEGORIA, CEP.UF, CEP.COD_MUNICIPIO from FAT_CLIENTE C left join "
                       "FAT_CLIENTE_ENDERECO E on E.CLIENTE = C.CLIENTE and E.NRO_ENDERECO = :ENDERECO left join "
                       "FAT_CEP CEP on CEP.CEP = E.CEP where C.CLIENTE = :CLIENTE"),
        {{QStringLiteral("ENDERECO"), iPfNroEndereco}, {QStringLiteral("CLIENTE"), iPfClienteEntrega}});
  } else {
    // The customer and the address chosen at the cash desk for the invoice of this sale.
    Endereco = pPvConexao->Consulta(
        QStringLiteral("select C.CATEGORIA, CEP.UF, CEP.COD_MUNICIPIO from FAT_FRENTE_CAIXA F inner join "
                       "FAT_CLIENTE C on C.CLIENTE = F.CLIENTE_EMISSAO_NF left join FAT_CLIENTE_ENDERECO E on "
                       "E.CLIENTE = F.CLIENTE_EMISSAO_NF and E.NRO_ENDERECO = coalesce(F.END_CLIENTE_EMISSAO_NF_PEC, "
                       "F.END_CLIENTE_EMISSAO_NF_SER) left join FAT_CEP CEP on CEP.CEP = E.CEP where F.EMPRESA = "
                       ":EMPRESA and F.REVENDA = :REVENDA and F.CONTATO = :CONTATO"),
        {{QStringLiteral("EMPRESA"), iPfEmpresaDest},
         {QStringLiteral("REVENDA"), iPfRevendaDest},
         {QStringLiteral("CONTATO"), iPfContato}});
  }
  // No row leaves the outputs alone. A row whose address has no known postal code does overwrite
  // them, with an empty state and municipality but the customer's category.
  if (Endereco.Vazio())
    return;
  sPfUf = Endereco.Texto(0, QStringLiteral("UF")).trimmed();
  sPfMunicipio = Endereco.Texto(0, QStringLiteral("COD_MUNICIPIO")).trimmed();
  iPfCategoriaCliente = Endereco.Inteiro(0, QStringLiteral("CATEGORIA"));
}

// Decides whose address is taxed, in this order: the delivery customer noted for the contact, the
// address chosen at the cash desk if the dealership allows changing it, and the customer's
// registered address. iPfClienteEntrega returns the customer sent to the web API, either the
// delivery customer or the line's own one.
void TFuncoesGeraisReforma::RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest,
                                                               int iPfRevendaDest, int iPfContato, QString& sPfUf,
                                                               QString& sPfMunicipio, int& iPfCategoriaCliente,
                                                               int& iPfClienteEntrega)
{
  // Cleared first because the helpers write nothing when they find no row; a leftover state would
  // pass for a found address. The category is not cleared, so the caller has to start it at 0.
  sPfUf.clear();
  sPfMunicipio.clear();
  const TResultadoConsulta Entrega = pPvConexao->Consulta(
      QStringLiteral("select COD_LOCAL_ENTREGA, NRO_ENDERECO_CLI_ENTREGA from FAT_DADO_ADICIONAL where EMPRESA = "
                     ":EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO and COD_LOCAL_ENTREGA is not null"),
      {{QStringLiteral("EMPRESA"), iPfEmpresaDest},
       {QStringLiteral("REVENDA"), iPfRevendaDest},
       {QStringLiteral("CONTATO"), iPfContato}});
  // COD_LOCAL_ENTREGA is used as a customer code, and 0 stands for no separate delivery customer.
  iPfClienteEntrega = Entrega.Vazio() ? 0 : Entrega.Inteiro(0, QStringLiteral("COD_LOCAL_ENTREGA"));
  const int iNroEndereco = Entrega.Vazio() ? 0 : Entrega.Inteiro(0, QStringLiteral("NRO_ENDERECO_CLI_ENTREGA"));
  if (iPfClienteEntrega != 0) {
    // An address number selects one of the delivery customer's extra addresses; without it the
    // registered address of that customer applies.
    if (iNroEndereco > 0)
      BuscaEnderecoFrenteCaixa(iNroEndereco, iPfClienteEntrega, iPfEmpresaDest, iPfRevendaDest, iPfContato, sPfUf,
                               sPfMunicipio, iPfCategoriaCliente);
    else
      BuscaEnderecoCliente(iPfClienteEntrega, sPfUf, sPfMunicipio, iPfCategoriaCliente);
    return;
  }
  // From here on the line's own customer is the taxed one. It is set before the lookups so that
  // each return below hands back a valid code.
  iPfClienteEntrega = iPfCodigoCliente;
  const TResultadoConsulta Revenda = pPvConexao->Consulta(
      QStringLiteral("select PERMITE_ALTERAR_ENDERECO_NF from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = "
                     ":REVENDA"),
      {{QStringLiteral("EMPRESA"), iPfEmpresaDest}, {QStringLiteral("REVENDA"), iPfRevendaDest}});
  if (!Revenda.Vazio() && Revenda.Texto(0, QStringLiteral("PERMITE_ALTERAR_ENDERECO_NF")).trimmed() == u"S") {
    // Without a delivery row iNroEndereco is 0, which makes the helper read the cash-desk sale of
    // this contact.
    BuscaEnderecoFrenteCaixa(iNroEndereco, iPfClienteEntrega, iPfEmpresaDest, iPfRevendaDest, iPfContato, sPfUf,
                             sPfMunicipio, iPfCategoriaCliente);
    // An empty state means there was no cash-desk sale or its address has no known postal code, so
    // the registered address is used instead.
    if (sPfUf.isEmpty())
      BuscaEnderecoCliente(iPfCodigoCliente, sPfUf, sPfMunicipio, iPfCategoriaCliente);
    return;
  }
  BuscaEnderecoCliente(iPfCodigoCliente, sPfUf, sPfMunicipio, iPfCategoriaCliente);
}

// ---- the rows ---------------------------------------------------------------------------------

QString TFuncoesGeraisReforma::SQLImpostosNotaReferenciada(bool bVeiculo)
{
  // The header is found by its access key: the company and dealership are compared as
  // expressions, so that the primary key, which begins with them, is no road into the table
  // (with index statistics never recomputed, Firebird would also walk it over every invoice of
  // the dealership).
  const QString sChaveLinha = QStringLiteral("%1.EMPRESA = FMC.EMPRESA and %1.REVENDA = FMC.REVENDA and "
                                             "%1.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and %1.SERIE_NOTA_FISCAL "
                                             "= FMC.SERIE_NOTA_FISCAL and %1.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and "
                                             "%1.CONTADOR = FMC.CONTADOR");
  // Joins the invoice of the key to the one line with the wanted code, in whichever line table
  // holds it, and then to the tax row with the same order number. If no line matches, the
  // coalesced order is null, the comparison fails and no row comes back. A switched-off join
  // becomes 1 = 0 and loses its placeholder, so the bound values must follow bVeiculo too. Lines
  // without a quantity, such as vehicles, count as 1.
  return QStringLiteral("select IMP.*, coalesce(FMI.QUANTIDADE, FMS.QUANTIDADE, FMDL.QUANTIDADE, 1) QTD_REFERENCIA, "
                        "FMC.EH_SUFRAMA CAPA_SUFRAMA, FMC.EH_ORGAO_PUBLICO CAPA_ORGAO, FMC.EH_ZONA_FRANCA CAPA_ZONA, "
                        "FMC.SERVIDOR_PUBLICO CAPA_SERVIDOR, FMC.TIPO_ENTIDADE_GOVERNO CAPA_ENTE, "
                        "FMC.TIPO_OPERACAO_GOVERNO CAPA_OPERACAO, FMC.PCT_REDUCAO_GOVERNO CAPA_REDUTOR "
                        "from FAT_MOVIMENTO_CAPA FMC ") +
         QStringLiteral("left join FAT_MOVIMENTO_ITEM FMI on ") + sChaveLinha.arg(QStringLiteral("FMI")) +
         QStringLiteral(" and FMI.ITEM_ESTOQUE = :CODIGO_PECA left join FAT_MOVIMENTO_SERVICO FMS on ") +
         sChaveLinha.arg(QStringLiteral("FMS")) +
         QStringLiteral(" and FMS.SERVICO = :CODIGO_SERVICO left join FAT_MOVIMENTO_DESC_LIVRE FMDL on ") +
         sChaveLinha.arg(QStringLiteral("FMDL")) +
         (bVeiculo ? QStringLiteral(" and 1 = 0") : QStringLiteral(" and FMDL.CODIGO_ITEM = :CODIGO_LIVRE")) +
         QStringLiteral(" left join FAT_MOVIMENTO_VEICULO FMV on ") + sChaveLinha.arg(QStringLiteral("FMV")) +
         (bVeiculo ? QStringLiteral(" and FMV.VEICULO = :CODIGO_VEICULO") : QStringLiteral(" and 1 = 0")) +
         QStringLiteral(" inner join FAT_MOVIMENTO_IMPOSTOS IMP on ") + sChaveLinha.arg(QStringLiteral("IMP")) +
         QStringLiteral(
             " and coalesce(IMP.ORDEM_VEICULO, IMP.ORDEM_ITEM, IMP.ORDEM_SERVICO, IMP.ORDEM_DESC_LIVRE) = "
             "coalesce(FMV.ORDEM, FMI.ORDEM, FMS.ORDEM, FMDL.ORDEM) "
             "where FMC.NFE_CHAVE_ACESSO = :CHAVE and FMC.EMPRESA + 0 = :EMPRESA and FMC.REVENDA + 0 = :REVENDA "
             "and (IMP.CST_CBSIBS is not null or IMP.CST_IS is not null)");
}

// Fills A from the tax row of the referenced invoice instead of asking the web API. It returns
// false for a blank key or when no row matches, and the caller then stops the whole invoice. The
// CBS and IBS amounts are scaled to the quantity of the new line, while rates and codes are copied
// as they are.
bool TFuncoesGeraisReforma::CopiaImpostosNotaReferenciada(const QString& sPfChaveRef, const QString& sPfCodigoItem,
                                                          double dPfQuantidade, const QString& sPfOrigem,
                                                          int iPfEmpresaOrig, int iPfRevendaOrig,
                                                          TResponse_GeraMovimentoImpostos& A)
{
  if (sPfChaveRef.trimmed().isEmpty())
    return false;
  bool bNumero = false;
  int iCodigo = sPfCodigoItem.trimmed().toInt(&bNumero);
  // A code that is no whole number is searched as 0, so that the placeholders still get a value.
  if (!bNumero)
    iCodigo = 0;
  const bool bVeiculo = sPfOrigem == u"V";
  const QString sComando = SQLImpostosNotaReferenciada(bVeiculo);
  // Part codes are bound as numbers and service codes as text, each in the form used for its own
  // join.
  QVariantMap mValores{{QStringLiteral("CODIGO_PECA"), iCodigo},
                       {QStringLiteral("CODIGO_SERVICO"), QString::number(iCodigo)},
                       {QStringLiteral("CHAVE"), sPfChaveRef.trimmed()},
                       {QStringLiteral("EMPRESA"), iPfEmpresaOrig},
                       {QStringLiteral("REVENDA"), iPfRevendaOrig}};
  // Only one of the two placeholders exists in the statement, depending on bVeiculo, so only that
  // one is bound: the vehicle as a number, the free line's code as text.
  mValores.insert(bVeiculo ? QStringLiteral("CODIGO_VEICULO") : QStringLiteral("CODIGO_LIVRE"),
                  bVeiculo ? QVariant(iCodigo) : QVariant(QString::number(iCodigo)));
  const TResultadoConsulta r = pPvConexao->Consulta(sComando, mValores);
  if (r.Vazio())
    return false;

  auto real = [&](const char* s) { return r.Real(0, QString::fromLatin1(s)); };
  auto inteiro = [&](const char* s) { return r.Inteiro(0, QString::fromLatin1(s)); };
  auto definido = [&](const char* s) {
    const QVariant v = r.Valor(0, QString::fromLatin1(s));
    return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
  };
  const double dQtdReferencia = real("QTD_REFERENCIA");
  // Returning 4 of 10 invoiced parts gives 0.4, so a base of 250.00 becomes 100.00. A referenced
  // quantity of 0 cannot be divided by and leaves the amounts unscaled.
  const double dProporcao = dQtdReferencia != 0 ? dPfQuantidade / dQtdReferencia : 1.0;

  A.VItemRefTrib = real("VAL_VITEM_REF_TRIB");
  // The CST decides for the whole group: without it the fields keep the defaults of a new
  // response. The query lets such rows through when they have an IS CST.
  if (definido("CST_CBSIBS")) {
    A.CstCbsIbs = inteiro("CST_CBSIBS");
    A.CodClassifIbsCbs = inteiro("COD_CLASSIF_CBSIBS");
    A.AliquotaIbsMunicipal = real("ALIQ_IBS_MUNICIPAL");
    A.AliquotaIbsEstadual = real("ALIQ_IBS_ESTADUAL");
    A.AliquotaCbs = real("ALIQ_CBS");
    A.ReducaoAliquotaCbs = real("REDALIQ_CBS");
    A.ReducaoAliquotaIbsMun = real("REDALIQ_IBS_MUN");
    A.ReducaoAliquotaIbsEst = real("REDALIQ_IBS_EST");
    A.DiferimentoCbs = real("PDIFCBS");
    A.DiferimentoIbsEstadual = real("PDIFIBSUF");
    A.DiferimentoIbsMunicipal = real("PDIFIBSMUN");
    A.AliquotaEfetivaCbs = real("PALIQEFET_CBS");
    A.AliquotaEfetivaIbsEstadual = real("PALIQEFET_IBS_UF");
    A.AliquotaEfetivaIbsMunicipal = real("PALIQEFET_IBS_MUN");
    A.BaseCbsIbs = real("BASE_CBSIBS") * dProporcao;
    A.ValorIbsMunicipal = real("VAL_IBS_MUNICIPAL") * dProporcao;
    A.ValorIbsEstadual = real("VAL_IBS_ESTADUAL") * dProporcao;
    A.ValorCbs = real("VAL_CBS") * dProporcao;
    A.ValorIbsIsento = real("VAL_IBS_ISENTO") * dProporcao;
    A.ValorCbsIsento = real("VAL_CBS_ISENTO") * dProporcao;
    A.ValorDiferimentoCbs = real("VDIFCBS") * dProporcao;
    A.ValorDiferimentoIbsEstadual = real("VDIFIBSUF") * dProporcao;
    A.ValorDiferimentoIbsMunicipal = real("VDIFIBSMUN") * dProporcao;
    A.IdCstIbsCbs = inteiro("ID_CST_IBSCBS");
  }
  // The flag is set in both cases because SQLInsereLinhaMovimentoImpostos reads it to write the IS
  // codes as null and not as 0.
  A.EhNullGrupoIs = !definido("CST_IS");
  if (!A.EhNullGrupoIs) {
    A.CstIs = inteiro("CST_IS");
    A.CodClassTribIs = inteiro("COD_CLASSIF_IS");
    A.BaseIs = real("BASE_IS");
    A.AliquotaIs = real("ALIQ_IS");
    A.ValorIs = real("VAL_IS");
    A.IdCstIs = inteiro("ID_CST_IS");
  }
  // Works like the IS group: the flag decides whether CST_REG and CLASSTRIB_REG are written or
  // left null.
  A.EhNullGrupoRegular = !definido("CST_REG");
  if (!A.EhNullGrupoRegular) {
    A.CstReg = inteiro("CST_REG");
    A.ClassifTribReg = inteiro("CLASSTRIB_REG");
    A.AliquotaIbsUfReg = real("ALIQIBSUF_REG");
    A.TribIbsUfReg = real("VAL_TRIBIBSUF_REG");
    A.AliquotaIbsMunReg = real("ALIQIBSMUN_REG");
    A.TribIbsMunReg = real("VAL_TRIBIBSMUN_REG");
    A.AliquotaCbsReg = real("ALIQCBS_REG");
    A.TribCbsReg = real("VAL_TRIBCBS_REG");
    A.IdCstIbsCbsReg = inteiro("ID_CST_REGULAR");
  }
  // One filled government rate is enough to copy the group. The flags and kinds come from the
  // header of the referenced invoice, not from its tax row, and end up in the header of the new
  // invoice.
  if (definido("ALIQIBSUF_GOV") || definido("ALIQIBSMUN_GOV") || definido("ALIQCBS_GOV")) {
    A.AliquotaIbsUfGov = real("ALIQIBSUF_GOV");
    A.TribIbsUfGov = real("VAL_TRIBIBSUF_GOV");
    A.AliquotaIbsMunGov = real("ALIQIBSMUN_GOV");
    A.TribIbsMunGov = real("VAL_TRIBIBSMUN_GOV");
    A.AliquotaCbsGov = real("ALIQCBS_GOV");
    A.TribCbsGov = real("VAL_TRIBCBS_GOV");
    A.EhSuframa = r.Texto(0, QStringLiteral("CAPA_SUFRAMA")).trimmed() == u"S";
    A.EhOrgaoPublico = r.Texto(0, QStringLiteral("CAPA_ORGAO")).trimmed() == u"S";
    A.EhZonaFranca = r.Texto(0, QStringLiteral("CAPA_ZONA")).trimmed() == u"S";
    A.ServidorPublico = inteiro("CAPA_SERVIDOR");
    A.TipoEnteGov = inteiro("CAPA_ENTE");
    A.TipoOperGov = inteiro("CAPA_OPERACAO");
    A.PercentualRedutorGov = real("CAPA_REDUTOR");
  }
  // Copied only when filled, so that an empty column leaves the default of A in place.
  if (definido("ID_REFERENCIA_CST"))
    A.IdReferenciaCst = r.Texto(0, QStringLiteral("ID_REFERENCIA_CST")).trimmed();
  A.PercentualCredPresIbs = real("PERC_CRED_PRES_IBS");
  A.PercentualCredPresCbs = real("PERC_CRED_PRES_CBS");
  A.BaseCalculoCredPresumido = real("BASE_CRED_PRESUMIDO");
  A.ValorCredPresIbs = real("VALOR_CRED_PRES_IBS");
  A.ValorCredPresCbs = real("VALOR_CRED_PRES_CBS");
  if (definido("COD_CLASSIF_PRESUMIDO"))
    A.CodClassifPresumido = inteiro("COD_CLASSIF_PRESUMIDO");
  return true;
}

namespace {

// The order column of a row of the origin.
QString ColunaOrdem(const QString& sOrigem)
{
  if (sOrigem == u"B" || sOrigem == u"P")
    return QStringLiteral("ORDEM_ITEM");
  if (sOrigem == u"S")
    return QStringLiteral("ORDEM_SERVICO");
  if (sOrigem == u"D")
    return QStringLiteral("ORDEM_DESC_LIVRE");
  if (sOrigem == u"V")
    return QStringLiteral("ORDEM_VEICULO");
  // An empty name marks an unknown origin. InsereMovimentoImpostos refuses it before any row is
  // written, because the update statement puts this name straight into its condition.
  return QString();
}

// The line's value of reference of the taxes.
double ValorReferencia(const TResultadoConsulta& l, qsizetype i, const TResponse_GeraMovimentoImpostos& A)
{
  auto real = [&](const char* s) { return l.Real(i, QString::fromLatin1(s)); };
  // With TOT_SERVICOS at 0 or below, the value that came with the calculation or the copied row is
  // used; otherwise it is worked out from the line itself.
  if (real("TOT_SERVICOS") <= 0)
    return A.VItemRefTrib;
  // An item of 100 with IPI 10, retained ICMS 5 and FCP 1 gives 116. PIS 2 and COFINS 3 raise it
  // to 121 when the line adds them, and a relieved ICMS of 6 given as a discount lowers it to 115.
  double d = real("VALOR_ITEM") + real("VAL_IPI") + real("VAL_ICMS_RETIDO") + real("VAL_FCP_ST");
  if (l.Texto(i, QStringLiteral("SOMA_PIS_COFINS")).trimmed() == u"S")
    d += real("VAL_PIS_ST") + real("VAL_COFINS_ST");
  if (l.Texto(i, QStringLiteral("ICMSDESONERADO_DESCONTADONOTA")).trimmed() == u"S")
    d -= real("VAL_ICMS_COMO_DESCONTO");
  return d;
}

// The used-goods indicator of a line: "1" or empty.
QString IndBemMovelUsado(const TResultadoConsulta& l, qsizetype i)
{
  auto texto = [&](const char* s) { return l.Texto(i, QString::fromLatin1(s)).trimmed(); };
  // Only incoming lines qualify, and each exclusion ends the test. The two vehicle settings
  // exclude only when they are "N", so an empty setting does not; the rural producer flags exclude
  // only when they are "S".
  if (texto("TIPO") != u"E" || texto("UTILIZA_VEICULOS") == u"N" || texto("UTILIZA_VEICULOS_USADOS") == u"N" ||
      texto("PRODUTOR_RURAL") == u"S" || texto("PRODUTOR_RURAL_OPT_FOLHAPAG") == u"S" ||
      texto("PRODUTOR_RURAL_SEM_CONTRA_NOTA") == u"S")
    return QString();
  // The two kinds of seller have their own test: F needs INDICADOR_IE 9, J needs EH_MEI "S". Any
  // other combination leaves the indicator empty, which the header stores as null.
  if ((texto("FISJUR") == u"F" && texto("INDICADOR_IE") == u"9") ||
      (texto("FISJUR") == u"J" && texto("EH_MEI") == u"S"))
    return QStringLiteral("1");
  return QString();
}

} // namespace

// Builds the insert of one tax row as plain text, taking the invoice key and line data from row i
// of l and the tax values from A. It runs nothing itself; the caller executes the text and also
// hands it back through sPfSQLInsert. sPfIdMovImp must be an unused id, as BuscaIdMovImp returns.
QString TFuncoesGeraisReforma::SQLInsereLinhaMovimentoImpostos(const QString& sPfIdMovImp, const TResultadoConsulta& l,
                                                               qsizetype i, const QString& sPfOrigem,
                                                               const TResponse_GeraMovimentoImpostos& A)
{
  auto texto = [&](const char* s) { return l.Texto(i, QString::fromLatin1(s)).trimmed(); };
  const QString sOrdem = QString::number(l.Inteiro(i, QStringLiteral("ORDEM")));
  const QString sColunaOrdem = ColunaOrdem(sPfOrigem);
  // One of the four order columns receives the line's order and the other three are null. A
  // service line of order 3 gives null, 3, null, null; this is how the row is later matched to its
  // line.
  auto ordem = [&](const char* sColuna) {
    return sColunaOrdem == QLatin1String(sColuna) ? sOrdem : QStringLiteral("null");
  };
  const bool bSemIs = A.EhNullGrupoIs;
  const bool bSemRegular = A.EhNullGrupoRegular;
  const QString sCodLivro = texto("CODIGO_LIVROFISCAL");
  // Any one of these signs sets IND_DOACAO to '1': two classifications, two CODIGO_LIVROFISCAL
  // values or an INDTOT of 0. INDTOT is tested for empty text first, so that a missing value is
  // not taken for 0.
  const bool bDoacao = A.CodClassifIbsCbs == 410003 || A.CodClassifIbsCbs == 410026 || sCodLivro == u"5910" ||
                       sCodLivro == u"6910" || (!texto("INDTOT").isEmpty() && l.Inteiro(i, u"INDTOT"_qs) == 0);

  // The values stand in exactly the order of the column list below; a new column has to go into
  // both lists at the same place. The main CBS and IBS values are written even when they are 0,
  // while optional groups such as IS, deferral, regular and government become null at 0. VAL_IBS
  // is the sum of the state and municipal parts: 8.00 and 2.50 give 10.50.
  const QStringList lValores{
      sPfIdMovImp,
      QString::number(l.Inteiro(i, QStringLiteral("EMPRESA"))),
      QString::number(l.Inteiro(i, QStringLiteral("REVENDA"))),
      QString::number(l.Inteiro(i, QStringLiteral("NUMERO_NOTA_FISCAL"))),
      QuotedStr(texto("SERIE_NOTA_FISCAL")),
      QuotedStr(texto("TIPO_TRANSACAO")),
      QString::number(l.Inteiro(i, QStringLiteral("CONTADOR"))),
      QuotedStr(sPfOrigem),
      ordem("ORDEM_ITEM"),
      ordem("ORDEM_SERVICO"),
      ordem("ORDEM_DESC_LIVRE"),
      ordem("ORDEM_VEICULO"),
      QuotedStr(texto("TIPO")),
      QuotedStr(texto("SUBTIPO_TRANSACAO")),
      QString::number(A.CstCbsIbs),
      bSemIs ? QStringLiteral("null") : QString::number(A.CstIs),
      QString::number(A.CodClassifIbsCbs),
      bSemIs ? QStringLiteral("null") : QString::number(A.CodClassTribIs),
      Dinheiro(A.BaseCbsIbs),
      QString::number(A.AliquotaIbsMunicipal, 'f', 3),
      Dinheiro(A.ValorIbsMunicipal),
      Dinheiro(A.AliquotaIbsEstadual),
      Dinheiro(A.ValorIbsEstadual),
      Dinheiro(A.AliquotaCbs),
      Dinheiro(A.ValorCbs),
      Dinheiro(A.ValorIbsIsento),
      Dinheiro(A.ValorCbsIsento),
      DinheiroOuNulo(A.BaseIs),
      DinheiroOuNulo(A.AliquotaIs),
      DinheiroOuNulo(A.ValorIs),
      DinheiroOuNulo(A.ReducaoAliquotaCbs),
      DinheiroOuNulo(A.ReducaoAliquotaIbsMun),
      DinheiroOuNulo(A.ReducaoAliquotaIbsEst),
      DinheiroOuNulo(A.DiferimentoCbs),
      DinheiroOuNulo(A.ValorDiferimentoCbs),
      DinheiroOuNulo(A.DiferimentoIbsEstadual),
      DinheiroOuNulo(A.ValorDiferimentoIbsEstadual),
      DinheiroOuNulo(A.DiferimentoIbsMunicipal),
      DinheiroOuNulo(A.ValorDiferimentoIbsMunicipal),
      QuatroOuNulo(A.AliquotaEfetivaCbs),
      QuatroOuNulo(A.AliquotaEfetivaIbsEstadual),
      QuatroOuNulo(A.AliquotaEfetivaIbsMunicipal),
      bSemRegular ? QStringLiteral("null") : QString::number(A.CstReg),
      bSemRegular ? QStringLiteral("null") : QString::number(A.ClassifTribReg),
      DinheiroOuNulo(A.AliquotaIbsUfReg),
      DinheiroOuNulo(A.TribIbsUfReg),
      DinheiroOuNulo(A.AliquotaIbsMunReg),
      DinheiroOuNulo(A.TribIbsMunReg),
      DinheiroOuNulo(A.AliquotaCbsReg),
      DinheiroOuNulo(A.TribCbsReg),
      DinheiroOuNulo(A.AliquotaIbsUfGov),
      DinheiroOuNulo(A.TribIbsUfGov),
      DinheiroOuNulo(A.AliquotaIbsMunGov),
      DinheiroOuNulo(A.TribIbsMunGov),
      DinheiroOuNulo(A.AliquotaCbsGov),
      DinheiroOuNulo(A.TribCbsGov),
      InteiroOuNulo(A.IdCstIs),
      InteiroOuNulo(A.IdCstIbsCbs),
      InteiroOuNulo(A.IdCstIbsCbsReg),
      TextoOuNulo(A.IdReferenciaCst),
      Dinheiro(A.ValorIbsEstadual + A.ValorIbsMunicipal),
      Dinheiro(ValorReferencia(l, i, A)),
      InteiroOuNulo(A.CodClassifPresumido),
      Dinheiro(A.BaseCalculoCredPresumido),
      Dinheiro(A.PercentualCredPresIbs),
      Dinheiro(A.ValorCredPresIbs),
      Dinheiro(A.PercentualCredPresCbs),
      Dinheiro(A.ValorCredPresCbs),
      Dinheiro(A.ValorEstCredCbs),
      Dinheiro(A.ValorEstCredIbs),
      TextoOuNulo(A.LogNFChave),
      bDoacao ? QStringLiteral("'1'") : QStringLiteral("'0'"),
  };
  // The column list mirrors lValores one to one; a shift between them would put values under the
  // wrong columns without the statement itself having to fail.
  return QStringLiteral(
             "insert into FAT_MOVIMENTO_IMPOSTOS (ID_MOV_IMP, EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
             "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORIGEM_DA_TABELA_IMPOSTOS, ORDEM_ITEM, ORDEM_SERVICO, "
             "ORDEM_DESC_LIVRE, ORDEM_VEICULO, ENTRADA_SAIDA, SUBTIPO_TRANSACAO, CST_CBSIBS, CST_IS, "
             "COD_CLASSIF_CBSIBS, COD_CLASSIF_IS, BASE_CBSIBS, ALIQ_IBS_MUNICIPAL, VAL_IBS_MUNICIPAL, "
             "ALIQ_IBS_ESTADUAL, VAL_IBS_ESTADUAL, ALIQ_CBS, VAL_CBS, VAL_IBS_ISENTO, VAL_CBS_ISENTO, BASE_IS, "
             "ALIQ_IS, "
             "VAL_IS, REDALIQ_CBS, REDALIQ_IBS_MUN, REDALIQ_IBS_EST, PDIFCBS, VDIFCBS, PDIFIBSUF, VDIFIBSUF, "
             "PDIFIBSMUN, VDIFIBSMUN, PALIQEFET_CBS, PALIQEFET_IBS_UF, PALIQEFET_IBS_MUN, CST_REG, CLASSTRIB_REG, "
             "ALIQIBSUF_REG, VAL_TRIBIBSUF_REG, ALIQIBSMUN_REG, VAL_TRIBIBSMUN_REG, ALIQCBS_REG, VAL_TRIBCBS_REG, "
             "ALIQIBSUF_GOV, VAL_TRIBIBSUF_GOV, ALIQIBSMUN_GOV, VAL_TRIBIBSMUN_GOV, ALIQCBS_GOV, VAL_TRIBCBS_GOV, "
             "ID_CST_IS, ID_CST_IBSCBS, ID_CST_REGULAR, ID_REFERENCIA_CST, VAL_IBS, VAL_VITEM_REF_TRIB, "
             "COD_CLASSIF_PRESUMIDO, BASE_CRED_PRESUMIDO, PERC_CRED_PRES_IBS, VALOR_CRED_PRES_IBS, "
             "PERC_CRED_PRES_CBS, VALOR_CRED_PRES_CBS, VAL_CBSESTCRED, VAL_IBSESTCRED, NF_ENTRADA_ESTORNO, "
             "IND_DOACAO) values (") +
         lValores.join(u',') + u')';
}

// Builds the update for a line whose tax row was entered in the back office: the six government
// values and the reference value are replaced, the rest of the row stays as entered. The row is
// found by the invoice key, the origin and the line's order, so the origin must be one that
// ColunaOrdem knows. Here 0 is written as 0.00 and not as null.
QString TFuncoesGeraisReforma::SQLAtualizaValoresGovernoImpostos(const TResultadoConsulta& l, qsizetype i,
                                                                 const QString& sPfOrigem,
                                                                 const TResponse_GeraMovimentoImpostos& A)
{
  return QStringLiteral("update FAT_MOVIMENTO_IMPOSTOS set ALIQIBSUF_GOV = %1, VAL_TRIBIBSUF_GOV = %2, "
                        "ALIQIBSMUN_GOV = %3, VAL_TRIBIBSMUN_GOV = %4, ALIQCBS_GOV = %5, VAL_TRIBCBS_GOV = %6, "
                        "VAL_VITEM_REF_TRIB = %7")
             .arg(Dinheiro(A.AliquotaIbsUfGov), Dinheiro(A.TribIbsUfGov), Dinheiro(A.AliquotaIbsMunGov),
                  Dinheiro(A.TribIbsMunGov), Dinheiro(A.AliquotaCbsGov), Dinheiro(A.TribCbsGov),
                  Dinheiro(ValorReferencia(l, i, A))) +
         QStringLiteral(" where EMPRESA = ") + QString::number(l.Inteiro(i, QStringLiteral("EMPRESA"))) +
         QStringLiteral(" and REVENDA = ") + QString::number(l.Inteiro(i, QStringLiteral("REVENDA"))) +
         QStringLiteral(" and NUMERO_NOTA_FISCAL = ") +
         QString::number(l.Inteiro(i, QStringLiteral("NUMERO_NOTA_FISCAL"))) +
         QStringLiteral(" and SERIE_NOTA_FISCAL = ") +
         QuotedStr(l.Texto(i, QStringLiteral("SERIE_NOTA_FISCAL")).trimmed()) +
         QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(l.Texto(i, QStringLiteral("TIPO_TRANSACAO")).trimmed()) +
         QStringLiteral(" and CONTADOR = ") + QString::number(l.Inteiro(i, QStringLiteral("CONTADOR"))) +
         QStringLiteral(" and ORIGEM_DA_TABELA_IMPOSTOS = ") + QuotedStr(sPfOrigem) + QStringLiteral(" and ") +
         ColunaOrdem(sPfOrigem) + QStringLiteral(" = ") + QString::number(l.Inteiro(i, QStringLiteral("ORDEM")));
}

// Sums the tax rows of the invoice and writes the totals, the government data and the used-goods
// indicator into its header. It must run after the last row is written and before the commit,
// since it adds up what is in the table at that moment. On an error it rolls the transaction back
// itself, sets sPfMsgException and returns false.
bool TFuncoesGeraisReforma::AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov,
                                                        int iPfTipoOperGov, int iPfContadorNota,
                                                        const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                                                        double dPfPercentualRedutorGov, bool bPfEhSuframa,
                                                        bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                                        QString& sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                                        const QString& sPfIndBemMovelUsado)
{
  // Each name serves three times: as the column summed in FAT_MOVIMENTO_IMPOSTOS, as the alias of
  // the sum and as the column set in FAT_MOVIMENTO_CAPA. A new entry therefore needs a column of
  // that name in both tables.
  static const char* const aSomas[] = {"BASE_CBSIBS",
                                       "VAL_IBS_MUNICIPAL",
                                       "VAL_IBS_ESTADUAL",
                                       "VAL_CBS",
                                       "VAL_IBS_ISENTO",
                                       "VAL_CBS_ISENTO",
                                       "BASE_IS",
                                       "VAL_IS",
                                       "VDIFCBS",
                                       "VDIFIBSUF",
                                       "VDIFIBSMUN",
                                       "VAL_TRIBIBSUF_REG",
                                       "VAL_TRIBIBSMUN_REG",
                                       "VAL_TRIBCBS_REG",
                                       "VAL_TRIBIBSMUN_GOV",
                                       "VAL_TRIBIBSUF_GOV",
                                       "VAL_TRIBCBS_GOV",
                                       "VAL_IBS",
                                       "BASE_CRED_PRESUMIDO",
                                       "VALOR_CRED_PRES_IBS",
                                       "VALOR_CRED_PRES_CBS",
                                       "VAL_CBSESTCRED",
                                       "VAL_IBSESTCRED"};
  const QVariantMap mChave{{QStringLiteral("EMPRESA"), iPfEmpresa},    {QStringLiteral("REVENDA"), iPfRevenda},
                           {QStringLiteral("NUMERO"), iPfNumeroNota},  {QStringLiteral("SERIE"), sPfSerieNota},
                           {QStringLiteral("TIPO"), sPfTipoTransacao}, {QStringLiteral("CONTADOR"), iPfContadorNota}};
  const QString sChave = QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NUMERO_NOTA_FISCAL = "
                                        ":NUMERO and SERIE_NOTA_FISCAL = :SERIE and TIPO_TRANSACAO = :TIPO and "
                                        "CONTADOR = :CONTADOR");
  QStringList lSomas, lAtribuicoes;
  // The coalesce turns the sum over no rows, or over nothing but nulls, into 0, so the header
  // receives a number in each of these columns.
  for (const char* s : aSomas)
    lSomas << QStringLiteral("coalesce(sum(%1), 0) %1").arg(QLatin1String(s));
  // Kept out of the list because the header column has another name than the summed one.
  lSomas << QStringLiteral("coalesce(sum(VAL_VITEM_REF_TRIB), 0) VAL_VNFTOT_REF_TRIB");
  // Numbers in their shortest decimal form with a point; the flags and kinds out of their range
  // are written as null.
  auto numero = [](double d) { return QString::number(d, 'g', 15); };
  // A government entity kind of 0 lies outside 1 to 4 and is stored as null, while a kind of 3 is
  // stored as 3.
  auto faixa = [](int i, int iMin, int iMax) {
    return i >= iMin && i <= iMax ? QString::number(i) : QStringLiteral("null");
  };
  auto sn = [](bool b) { return b ? QStringLiteral("'S'") : QStringLiteral("'N'"); };
  try {
    const TResultadoConsulta Somas =
        pPvConexao->Consulta(QStringLiteral("select ") + lSomas.join(QStringLiteral(", ")) +
                                 QStringLiteral(" from FAT_MOVIMENTO_IMPOSTOS") + sChave,
                             mChave);
    for (const char* s : aSomas)
      lAtribuicoes << QLatin1String(s) + QStringLiteral(" = ") + numero(Somas.Real(0, QLatin1String(s)));
    // The accepted range differs by column: SERVIDOR_PUBLICO takes 0 as a real value, whereas the
    // entity and operation kinds start at 1 and turn 0 into null.
    lAtribuicoes << QStringLiteral("VAL_VNFTOT_REF_TRIB = ") + numero(Somas.Real(0, u"VAL_VNFTOT_REF_TRIB"_qs))
                 << QStringLiteral("TIPO_ENTIDADE_GOVERNO = ") + faixa(iPfTipoEnteGov, 1, 4)
                 << QStringLiteral("EH_SUFRAMA = ") + sn(bPfEhSuframa)
                 << QStringLiteral("EH_ZONA_FRANCA = ") + sn(bPfEhZonaFranca)
                 << QStringLiteral("EH_ORGAO_PUBLICO = ") + sn(bPfEhOrgaoPublico)
                 << QStringLiteral("TIPO_OPERACAO_GOVERNO = ") + faixa(iPfTipoOperGov, 1, 2)
                 << QStringLiteral("PCT_REDUCAO_GOVERNO = ") + numero(dPfPercentualRedutorGov)
                 << QStringLiteral("SERVIDOR_PUBLICO = ") + faixa(iPfServidorPublico, 0, 4)
                 << QStringLiteral("IND_BEM_MOVEL_USADO = ") +
                        (sPfIndBemMovelUsado.trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("null"));
    const QString sComando =
        QStringLiteral("update FAT_MOVIMENTO_CAPA set ") + lAtribuicoes.join(QStringLiteral(", ")) +
        QStringLiteral(" where EMPRESA = ") + QString::number(iPfEmpresa) + QStringLiteral(" and REVENDA = ") +
        QString::number(iPfRevenda) + QStringLiteral(" and NUMERO_NOTA_FISCAL = ") + QString::number(iPfNumeroNota) +
        QStringLiteral(" and SERIE_NOTA_FISCAL = ") + QuotedStr(sPfSerieNota) +
        QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(sPfTipoTransacao) + QStringLiteral(" and CONTADOR = ") +
        QString::number(iPfContadorNota);
    // A refused update is turned into an exception so that it takes the same way out as a failed
    // sum.
    if (!pPvConexao->ExecutaDML(sComando))
      throw EDatabaseError(pPvConexao->GetMensagemErro());
    return true;
  } catch (const std::exception&) {
    // The rollback also ends a transaction that the caller had opened, so the caller must not go
    // on writing after a false.
    pPvConexao->RollbackTransacao();
    sPfMsgException = QStringLiteral("[Erro 2133] Erro ao gravar a capa da nota fiscal.");
    return false;
  }
}

// Writes the tax rows of one invoice, line by line, and then its header totals. For each line it
// either copies the taxes of the referenced invoice or finds the taxed address and asks the web
// API, and then inserts or updates the row. It returns true when all is written or there is
// nothing to write. After a false the transaction is already rolled back, and sPfMensagem or
// sPfMsgException may hold the reason.
bool TFuncoesGeraisReforma::InsereMovimentoImpostos(int iPfNumeroNota, const QString& sPfSerieNota,
                                                    const QString& sPfTipoTransacao, const QString& sPfTipoItem,
                                                    const QString& sPfOrigemDaTabelaImpostos, int iPfContato,
                                                    int iPfContadorNota, int iPfNumeroOs,
                                                    bool bPfEhNFEletronicaServicos, bool bPfFormularioEhNFe,
                                                    QString& sPfMensagem, bool& bPfEmitiuNFeDePecas,
                                                    QString& sPfSQLInsert, QString& sPfMsgException, int iPfEmpresaDest,
                                                    int iPfRevendaDest, int iPfEmpresaOrig, int iPfRevendaOrig)
{
  // A company or dealership of 0 stands for the current one. The destination pair finds the lines,
  // the address and the header; the origin pair finds the referenced invoice.
  if (iPfEmpresaDest == 0)
    iPfEmpresaDest = pPvAplicacao->Empresa();
  if (iPfRevendaDest == 0)
    iPfRevendaDest = pPvAplicacao->Revenda();
  if (iPfEmpresaOrig == 0)
    iPfEmpresaOrig = pPvAplicacao->Empresa();
  if (iPfRevendaOrig == 0)
    iPfRevendaOrig = pPvAplicacao->Revenda();
  // Before the reform applies there is nothing to write, so this is a success. It is the one place
  // in this method that sets bPfEmitiuNFeDePecas.
  if (!ConsiderarReformaTributaria2025()) {
    bPfEmitiuNFeDePecas = true;
    return true;
  }
  // Numbers are written by the program with a point whatever the workstation's settings, so no
  // format setting is changed here.
  const TResultadoConsulta Linhas = pPvConexao->Consulta(RetornaSQLItensDaNF(
      iPfNumeroNota, sPfSerieNota, sPfTipoTransacao, sPfTipoItem, iPfContadorNota, iPfEmpresaDest, iPfRevendaDest));
  sPfMensagem.clear();
  // An invoice without lines succeeds without opening a transaction and without touching the
  // header.
  if (Linhas.Vazio())
    return true;

  const QString sNota = QStringLiteral("Nota: %1 Série: %2 Tipo Transação: %3 Contador: %4")
                            .arg(iPfNumeroNota)
                            .arg(sPfSerieNota, sPfTipoTransacao)
                            .arg(iPfContadorNota);
  // Remembered before the transaction is opened, because afterwards one is open in either case.
  // Only a transaction opened here may be committed here; the caller's stays open for the caller
  // to finish.
  const bool bTransacaoPropria = !pPvConexao->EmTransacao();
  if (bTransacaoPropria && !pPvConexao->IniciaTransacao()) {
    sPfMsgException = pPvConexao->GetMensagemErro();
    return false;
  }
  // Every stop rolls the invoice's rows back and leaves its reason in the day's log.
  auto para = [&](const TParada& p) {
    // Rolled back before anything else, the caller's transaction included, so that no partial set
    // of rows remains. The outputs are overwritten only by texts that are not empty.
    pPvConexao->RollbackTransacao();
    if (!p.sMensagem.isEmpty())
      sPfMensagem = p.sMensagem;
    if (!p.sExcecao.isEmpty())
      sPfMsgException = p.sExcecao;
    GravaLogMovimentoImpostos(QStringLiteral("InsereMovimentoImpostos ") + sNota,
                              !p.sMensagem.isEmpty()  ? p.sMensagem
                              : !p.sExcecao.isEmpty() ? p.sExcecao
                                                      : p.sLog,
                              RetornaFileLogImpostos());
    // Returning false from here lets each stop be written as a single return statement.
    return false;
  };

  const QString sOrigem = sPfOrigemDaTabelaImpostos;
  // Each row names its line by the order column of its origin.
  if (ColunaOrdem(sOrigem).isEmpty())
    return para({QStringLiteral("Origem da tabela de impostos desconhecida: [%1].").arg(sOrigem), QString()});
  // These values belong to the invoice header but come with each line; every written line
  // overwrites them, so the header receives those of the last line.
  bool bEhSuframa = false, bEhOrgaoPublico = false, bEhZonaFranca = false;
  int iServidorPublico = 0, iTipoEnteGov = 0, iTipoOperGov = 0;
  double dPercentualRedutorGov = 0;
  QString sIndBemMovelUsado;
  try {
    for (qsizetype i = 0; i < Linhas.Quantidade(); ++i) {
      auto texto = [&](const char* s) { return Linhas.Texto(i, QString::fromLatin1(s)).trimmed(); };
      auto real = [&](const char* s) { return Linhas.Real(i, QString::fromLatin1(s)); };
      const QString sTipo = texto("TIPO");
      const QString sSubtipo = texto("SUBTIPO_TRANSACAO");
      // An incoming transfer takes its taxes from the invoice of its own access key; the other
      // lines use the key of the invoice they refer to.
      const bool bEntradaTransferencia = sTipo == u"E" && sSubtipo == u"T";
      const QString sChaveRef =
          bEntradaTransferencia ? texto("NFE_CHAVE_ACESSO") : texto("NFE_REFERENCIAL_CHAVE_ACESSO");
      // A key alone is not enough: the line must also have subtype D, be an incoming transfer or
      // be marked as an adjustment reversal. Lines that fail this go through the web API even if
      // they carry a key.
      const bool bReferenciada =
          !sChaveRef.isEmpty() && (sSubtipo == u"D" || bEntradaTransferencia || texto("NF_AJUSTE_ESTORNO") == u"S");

      // A fresh response for each line, so that groups missing from this line's answer cannot keep
      // values of the line before.
      TResponse_GeraMovimentoImpostos A;
      if (bReferenciada) {
        // Without tax rows in the referenced invoice the line is not calculated anew: the whole
        // invoice stops, and the reason goes only to the log.
        if (!CopiaImpostosNotaReferenciada(sChaveRef, texto("CODIGO_ITEM"), real("QUANTIDADE"), sOrigem, iPfEmpresaOrig,
                                           iPfRevendaOrig, A))
          return para({QString(), QString(),
                       QStringLiteral("A nota fiscal referenciada [") + sChaveRef +
                           QStringLiteral("] não possui os impostos CBS / IBS / IS do item ") + texto("CODIGO_ITEM") +
                           u'.'});
      } else {
        QString sUf, sMunicipio;
        int iCategoria = 0, iClienteEntrega = 0;
        // The outputs start empty or at 0 for each line, since the lookup can leave the category
        // untouched.
        RetornaUfMunicipioCategoriaCliente(Linhas.Inteiro(i, QStringLiteral("CLIENTE")), iPfEmpresaDest, iPfRevendaDest,
                                           iPfContato, sUf, sMunicipio, iCategoria, iClienteEntrega);
        // A municipality is required for customers in the country, and "0" counts as missing.
        // State EX has none and is let through.
        if (sUf != u"EX" && (sMunicipio.isEmpty() || sMunicipio == u"0"))
          return para({QStringLiteral("Cliente não possui CEP\r\nAtualize o cadastro do cliente e emita a nota "
                                      "novamente!"),
                       QString()});
        // One request of the line; empty when the web API refused it (the user saw why).
        auto calcula = [&](double dBase) {
          // Sends iClienteEntrega and not the line's customer, so that customer, state,
          // municipality and category in the request describe the same party. dBase is the one
          // thing that changes between the two requests of a line for a customer abroad.
          const QString sResposta = ChamaAPICalculoMovimentoImpostos(
              Linhas.Inteiro(i, QStringLiteral("EMPRESA")), Linhas.Inteiro(i, QStringLiteral("REVENDA")),
              texto("TIPO_TRANSACAO"), sOrigem, QStringLiteral("N"), iPfContato, iClienteEntrega, texto("CODIGO_ITEM"),
              Linhas.Inteiro(i, QStringLiteral("ITEM_ESTOQUE")), Linhas.Inteiro(i, QStringLiteral("ORDEM")),
              texto("POSICAO_FISCAL"), dBase, 0, 0, iPfNumeroOs, 0, 0, 0, real("NBS_SERVICO"), real("QUANTIDADE"), sUf,
              sMunicipio, iCategoria);
          // Some refusals come back as ordinary text, so the answer is searched for the known
          // phrases before anyone tries to read it as a result.
          if (sResposta.isEmpty() || sResposta.contains(QLatin1String("Erro:")) ||
              sResposta.contains(QStringLiteral("Nenhuma referência encontrada")))
            return QString();
          return sResposta;
        };
        // The first base has no additions; for customers in the country it is also the final one.
        double dBase = CalculaBaseImpostos(sPfTipoItem, texto("CALCULAICMS_NAOGRAVA_NANF"), real("VALOR_ITEM"),
                                           real("VAL_IMPOSTOS"), real("VALOR_ICMS_AUX_OUTROS"), 0, 0);
        const bool bExterior = sUf == u"EX";
        double dBaseIs = 0, dValorIs = 0;
        if (bExterior) {
          // A customer abroad: the first answer gives the IS value that joins the import costs.
          const QString sPrimeira = calcula(dBase);
          if (sPrimeira.isEmpty())
            return para({QString(), QString(),
                         QStringLiteral("O cálculo dos impostos CBS / IBS / IS do item ") + texto("CODIGO_ITEM") +
                             QStringLiteral(" foi recusado.")});
          TResponse_GeraMovimentoImpostos Primeira;
          Primeira.FromJson(sPrimeira);
          // The IS keeps the base of the first request, because the second base already contains
          // the IS value.
          dBaseIs = dBase;
          dValorIs = Primeira.ValorIs;
          // With an item of 1000, no taxes, import costs of 200, import taxes of 30 and an IS of
          // 50 from the first answer, the new base is 1000 + 250 - 30 = 1220.
          dBase = CalculaBaseImpostos(sPfTipoItem, texto("CALCULAICMS_NAOGRAVA_NANF"), real("VALOR_ITEM"),
                                      real("VAL_IMPOSTOS"), real("VALOR_ICMS_AUX_OUTROS"),
                                      real("VAL_ITEM_IMPORTADOS") + dValorIs, real("VAL_IMPOSTOS_IMPORTADOS"));
        }
        // For a customer abroad this is the second request, made with the enlarged base; for any
        // other customer it is the only one.
        const QString sResposta = calcula(dBase);
        if (sResposta.isEmpty())
          return para({QString(), QString(),
                       QStringLiteral("O cálculo dos impostos CBS / IBS / IS do item ") + texto("CODIGO_ITEM") +
                           QStringLiteral(" foi recusado.")});
        A.FromJson(sResposta);
        // The second answer worked on a base that includes the IS, so its IS value and base are
        // replaced by those of the first request. Without this the IS would be charged on itself.
        if (bExterior) {
          A.ValorIs = dValorIs;
          A.BaseIs = dBaseIs;
        }
      }

      const QString sIndLinha = IndBemMovelUsado(Linhas, i);
      // Applies to calculated and copied taxes alike. CST 400 passes for origin S, or for origin D
      // when both the electronic service invoice flag and the form flag are set; anything else
      // stops the invoice before this line's row is written.
      if (A.CstCbsIbs == 400 &&
          !(sOrigem == u"S" || (sOrigem == u"D" && bPfEhNFEletronicaServicos && bPfFormularioEhNFe)))
        return para({QStringLiteral("O CST CBS/IBS = 400, só poderá ser utilizado em notas fiscais de Serviço!\r\n"
                                    "Reconfigure-o pelo Configurador da Reforma Tributária e emita a nota novamente!"),
                     QString()});

      iTipoOperGov = A.TipoOperGov;
      // For these notes the row entered in the back office is kept and nothing is inserted. Only
      // modality F changes it, by updating the government values, and it also fixes the operation
      // kind for the header at 2.
      if (EntraComValoresRTCNaRetaguarda(texto("MODALIDADE"), texto("TIPO_NF_CREDDEB"))) {
        if (texto("MODALIDADE") == u"F") {
          iTipoOperGov = 2;
          // The statement is stored in the output parameter before it runs, so after a database
          // error the caller still has the text that failed.
          sPfSQLInsert = SQLAtualizaValoresGovernoImpostos(Linhas, i, sOrigem, A);
          if (!pPvConexao->ExecutaDML(sPfSQLInsert))
            return para({QString(), pPvConexao->GetMensagemErro()});
        }
      } else {
        // The id is drawn just before the insert, one for each row, and a failed numbering leaves
        // through the handler below.
        sPfSQLInsert = SQLInsereLinhaMovimentoImpostos(BuscaIdMovImp(), Linhas, i, sOrigem, A);
        if (!pPvConexao->ExecutaDML(sPfSQLInsert))
          return para({QString(), pPvConexao->GetMensagemErro()});
      }
      // Taken over only after the row was written without an error; the header update after the
      // loop uses them.
      bEhSuframa = A.EhSuframa;
      bEhOrgaoPublico = A.EhOrgaoPublico;
      bEhZonaFranca = A.EhZonaFranca;
      iServidorPublico = A.ServidorPublico;
      iTipoEnteGov = A.TipoEnteGov;
      dPercentualRedutorGov = A.PercentualRedutorGov;
      sIndBemMovelUsado = sIndLinha;
    }
  } catch (const EOperacaoCancelada&) {
    // A request without any answer: the user saw the messages; the rows go back and the abort
    // reaches the caller.
    para({QString(), QString(), QStringLiteral("O cálculo dos impostos CBS / IBS / IS não obteve resposta.")});
    // The rows are already rolled back and the log is written by para, so the abort passes on
    // without becoming an ordinary false.
    throw;
  } catch (const std::exception& e) {
    // Errors thrown by the queries and the numbering arrive here and take the same way out as a
    // refused statement, with their text in sPfMsgException.
    return para({QString(), QString::fromUtf8(e.what())});
  }

  // Runs after the loop, inside the same transaction, so that the sums cover all the lines and
  // rows and header are committed or undone together.
  if (!AtualizarImpostosNaCapaDaNF(iPfNumeroNota, iServidorPublico, iTipoEnteGov, iTipoOperGov, iPfContadorNota,
                                   sPfSerieNota, sPfTipoTransacao, dPercentualRedutorGov, bEhSuframa, bEhOrgaoPublico,
                                   bEhZonaFranca, sPfMsgException, iPfEmpresaDest, iPfRevendaDest, sIndBemMovelUsado)) {
    // The header update has already rolled back and set its message, so only the log line is left
    // to write and para is not used.
    GravaLogMovimentoImpostos(QStringLiteral("InsereMovimentoImpostos ") + sNota, sPfMsgException,
                              RetornaFileLogImpostos());
    return false;
  }
  // When the caller opened the transaction, a true return means that the rows are written but not
  // yet committed. A failed commit of the own transaction is rolled back and logged like any other
  // stop.
  if (bTransacaoPropria && !pPvConexao->ComitaTransacao())
    return para({QString(), pPvConexao->GetMensagemErro()});
  return true;
}
