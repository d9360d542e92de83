// Data-lake master data: stores (dealerships), customers, products (stock items) and product
// inventories (the available stock of the items moved in a period). Each document is an array
// of objects written by the JSON writer; each exported row gets its send mark once the post is
// accepted. The "not yet sent" selections leave out the rows whose earlier post is on its way.

#include "modules/funcoes/integracoes/DataLake.h"

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/DialetoBanco.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "platform/Utilitarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Joins objects that are already serialized into one JSON array, so {"a":1} and {"b":2} become
// [{"a":1},{"b":2}]. With nothing to export it gives a null string rather than "[]", so no caller
// ends up with an array without elements.
QString Documento(const QStringList& lObjetos)
{
  return lObjetos.isEmpty() ? QString() : u'[' + lObjetos.join(u',') + u']';
}

// QJsonObject keeps its keys sorted, so the order of the fields in the output does not depend on
// the order of the insert calls in the builders. Optional fields can therefore be added last.
QString Compacto(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// The street: the kind of way, a blank and the address.
QString Rua(const QString& sTipoVia, const QString& sEndereco) { return sTipoVia.trimmed() + u' ' + sEndereco; }

} // namespace

// ---------------------------------------------------------------- stores

QString TDataLake::MontaJsonStores(int iEmpresa, int iRevenda, std::vector<TMarcaDataLake>& lMarcas)
{
  // Runs before the objects are built because they read the domain from cfgPv.
  CarregaConfigDataLake(iEmpresa, iRevenda);
  QVariantMap lValores = {{u"EMPRESA"_qs, iEmpresa}};
  // Without a store number the selection takes the stores not yet marked as sent; COALESCE makes a
  // null mark count as not sent.
  QString sFiltro = u" AND COALESCE(R.ENVIADO_DATALAKE, 'N') <> 'S'"_qs;
  if (iRevenda > 0) {
    // A store asked for by number replaces the mark filter instead of adding to it, so a store
    // that was already sent can be sent again.
    sFiltro = u" AND R.REVENDA = :REVENDA"_qs;
    lValores.insert(u"REVENDA"_qs, iRevenda);
  }
  // The customer and the kind of way are LEFT JOINs, so a store without either is still exported,
  // with those texts empty. Changing them to inner joins would drop such stores without notice.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT R.REVENDA, R.MARCA, R.CLIENTE, R.CNPJ, R.NOME_FANTASIA, R.RAZAO_SOCIAL, R.INSC_MUNICIPAL,"
      u" R.INSC_ESTADUAL, R.TIPOVIA, R.ENDERECO, R.NRO_ENDERECO, R.CEP, R.COMPLEMENTO, R.COD_CNAE_FISCAL,"
      u" R.COD_REGIME_TRIBUTARIO, R.BAIRRO, R.CIDADE, R.UF, R.LUCRO_PRESUMIDO, C.DDD_TELEFONE, C.TELEFONE,"
      u" C.DDD_CELULAR, C.CELULAR, C.E_MAIL_TRABALHO, C.E_MAIL_CASA, CAST(T.DES_TIPOVIA AS CHAR(30)) AS DES_TIPOVIA"
      u" FROM GER_REVENDA R LEFT JOIN FAT_CLIENTE C ON R.CLIENTE = C.CLIENTE LEFT JOIN GER_TIPOVIA T ON"
      u" R.TIPOVIA = T.TIPOVIA WHERE R.EMPRESA = :EMPRESA"_qs +
          sFiltro + u" ORDER BY R.REVENDA"_qs,
      lValores);
  QStringList lObjetos;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // For a store the same number fills both the store field and the key field of the mark, and
    // the date stays empty. EmEnvio and the list handed to the post use this same mark.
    const TMarcaDataLake marca{
        TMarcaDataLake::Revenda, iEmpresa, r.Inteiro(i, u"REVENDA"_qs), r.Inteiro(i, u"REVENDA"_qs), {}};
    // A dealership on its way in an earlier post is not sent again.
    if (iRevenda <= 0 && EmEnvio(marca))
      continue;
    // Trims what the column returns. This matters for DES_TIPOVIA, which the statement casts to
    // CHAR(30) and which can therefore arrive padded with blanks. The lambda reads the current row
    // through i, so it must stay inside the loop.
    const auto Texto = [&](const char* sCampo) { return r.Texto(i, QLatin1String(sCampo)).trimmed(); };
    // The postal code is numeric here, so its leading zeros have to be put back: 1310100 is
    // written as "01310100". A column without a valid value gives eight zeros.
    const QVariant vCep = r.Valor(i, u"CEP"_qs);
    QJsonObject o{{u"addresses"_qs,
                   QJsonArray{QJsonObject{{u"addressType"_qs, u"billing"_qs},
                                          {u"city"_qs, Texto("CIDADE")},
                                          {u"complement"_qs, Texto("COMPLEMENTO")},
                                          {u"country"_qs, u"BR"_qs},
                                          {u"district"_qs, Texto("BAIRRO")},
                                          {u"number"_qs, Texto("NRO_ENDERECO")},
                                          {u"state"_qs, Texto("UF")},
                                          {u"street"_qs, Rua(Texto("DES_TIPOVIA"), Texto("ENDERECO"))},
                                          {u"zipcode"_qs, vCep.isValid()
                                                              ? u"%1"_qs.arg(vCep.toLongLong(), 8, 10, QLatin1Char('0'))
                                                              : u"00000000"_qs}}}},
                  {u"brand"_qs, Texto("MARCA")},
                  {u"channel"_qs, u"offline"_qs},
                  {u"cnpj"_qs, Texto("CNPJ")},
                  {u"division"_qs, TDataLake::Divisao},
                  {u"domain"_qs, cfgPv.FDominioDataLake},
                  {u"municipalRegistration"_qs, Texto("INSC_MUNICIPAL")},
                  {u"name"_qs, Texto("RAZAO_SOCIAL")},
                  {u"stateRegistration"_qs, Texto("INSC_ESTADUAL")},
                  {u"tradingName"_qs, Texto("NOME_FANTASIA")}};
    // The key is left out when the store has no code, so the array, when present, holds exactly
    // one filled entry.
    if (!Texto("COD_CNAE_FISCAL").isEmpty())
      o.insert(u"cnae"_qs, QJsonArray{Texto("COD_CNAE_FISCAL")});
    // The work address comes before the home address, and the key is written only when at least
    // one of them is filled.
    QJsonArray lEmails;
    for (const char* sCampo : {"E_MAIL_TRABALHO", "E_MAIL_CASA"})
      if (!Texto(sCampo).isEmpty())
        lEmails.append(r.Texto(i, QLatin1String(sCampo)));
    if (!lEmails.isEmpty())
      o.insert(u"emails"_qs, lEmails);
    // Each number is the country prefix, the area code and the number put together, so 11 and
    // 33334444 give "+551133334444". Unlike the customer phones, no mask or minimum length is
    // applied.
    QJsonArray lFones;
    if (!Texto("TELEFONE").isEmpty())
      lFones.append(u"+55"_qs + Texto("DDD_TELEFONE") + Texto("TELEFONE"));
    if (!Texto("CELULAR").isEmpty())
      lFones.append(u"+55"_qs + Texto("DDD_CELULAR") + Texto("CELULAR"));
    if (!lFones.isEmpty())
      o.insert(u"phones"_qs, lFones);
    // The object and its mark are added together, after the in-transit test. A skipped row adds
    // neither, so the marks name exactly the stores in the document.
    lObjetos << Compacto(o);
    lMarcas.push_back(marca);
  }
  return Documento(lObjetos);
}

// ---------------------------------------------------------------- customers

QString TDataLake::MontaJsonCustomers(int iEmpresa, int iRevenda, int iCliente, std::vector<TMarcaDataLake>& lMarcas)
{
  // Runs before the objects are built because the domain, brand and CNPJ of the store they carry
  // come from cfgPv.
  CarregaConfigDataLake(iEmpresa, iRevenda);
  // CPF and CGC live in separate tables, so each missing side counts as 0 and the sum is the one
  // number the customer has. The sum relies on a customer not having both. Being numeric, it
  // carries no leading zeros; the masks below fill them in.
  QString sSql =
      u"SELECT FC.CLIENTE, FC.NOME AS CLI_NOME, FC.FISJUR AS CLI_FISJUR, FC.TIPOVIA_ENTREGA AS CLI_TIPOVIA,"
      u" CAST(GTV.DES_TIPOVIA AS CHAR(30)) AS DES_TIPOVIA, CAST(FC.LOGRADOURO_ENTREGA AS CHAR(70)) AS CLI_LOGRADOURO,"
      u" FC.COMPLEMENTO_ENTREGA AS CLI_COMPLEMENTO, FC.BAIRRO_ENTREGA AS CLI_BAIRRO, FC.MUNICIPIO_ENTREGA AS"
      u" CLI_CIDADE, FC.CEP_ENTREGA AS CLI_CEP, FC.NUMERO_ENTREGA AS CLI_NUMERO, FC.UF_ENTREGA AS CLI_ESTADO,"
      u" COALESCE(CAST(FPF.CPF AS NUMERIC(14)), 0) + COALESCE(CAST(FPJ.CGC AS NUMERIC(14)), 0) AS CGCCPF,"
      u" FPF.DTA_NASCIMENTO AS PF_DTA_NASCIMENTO, FPJ.DTA_FUNDACAO AS PJ_DTA_NASCIMENTO, FPF.CARTEIRA_HABILITACAO,"
      u" FPF.SEXO, FPF.CARGO, FPF.IDENTIDADE, COALESCE(FPF.FORMACAO_ACADEMICA, 0) AS FORMACAO_ACADEMICA,"
      u" COALESCE(FPF.ESTADO_CIVIL, -1) AS ESTADO_CIVIL, FC.E_MAIL_TRABALHO, FC.E_MAIL_CASA, FC.DDD_TELEFONE,"
      u" FC.TELEFONE, FC.DDD_CELULAR, FC.CELULAR FROM FAT_CLIENTE FC LEFT JOIN FAT_PESSOA_JURIDICA FPJ ON"
      u" FPJ.CLIENTE = FC.CLIENTE LEFT JOIN FAT_PESSOA_FISICA FPF ON FPF.CLIENTE = FC.CLIENTE LEFT JOIN FAT_CEP FCP"
      u" ON FC.CEP_ENTREGA = FCP.CEP LEFT JOIN GER_TIPOVIA GTV ON FC.TIPOVIA_ENTREGA = GTV.TIPOVIA"_qs;
  QVariantMap lValores;
  // A customer asked for by number is read whatever its mark says. Otherwise the statement is cut
  // to 300 unsent customers, so a larger backlog takes several calls. The cut happens in the
  // database before EmEnvio drops rows, so one call can export fewer than 300.
  if (iCliente != 0) {
    sSql += u" WHERE FC.CLIENTE = :CLIENTE"_qs;
    lValores.insert(u"CLIENTE"_qs, iCliente);
  } else
    sSql = TDialetoBanco::DoTipo(apl.BancoDados())
               .PrimeirasLinhas(sSql + u" WHERE COALESCE(FC.ENVIADO_DATALAKE, 'N') <> 'S'"_qs, 300);
  const TResultadoConsulta r = con.Consulta(sSql, lValores);

  // Indexed directly by FORMACAO_ACADEMICA. Entry 0 is a filler for "not informed" and is not
  // sent; codes 5 and 6 share one level, as do 7 and 8, and code 9 falls back to the level of code
  // 3. Keep the order, as the position is the code.
  static const QStringList lFormacao = {QString(),         u"elementary-school"_qs,
                                        u"high-school"_qs, u"undergraduate"_qs,
                                        u"bachelor"_qs,    u"master"_qs,
                                        u"master"_qs,      u"doctor"_qs,
                                        u"doctor"_qs,      u"undergraduate"_qs};
  // Indexed directly by ESTADO_CIVIL, where 0 is already a real value. Codes 1 to 3 all become
  // "married" and codes 5 and 6 both become "divorced".
  static const QStringList lEstadoCivil = {u"single"_qs,   u"married"_qs,   u"married"_qs,
                                           u"married"_qs,  u"widowed"_qs,   u"divorced"_qs,
                                           u"divorced"_qs, u"separated"_qs, u"engaged"_qs};
  QStringList lObjetos;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const TMarcaDataLake marca{TMarcaDataLake::Cliente, iEmpresa, iRevenda, r.Inteiro(i, u"CLIENTE"_qs), {}};
    // The in-transit test applies to the bulk selection alone; a customer asked for by number goes
    // out even if an earlier post still carries it.
    if (iCliente == 0 && EmEnvio(marca))
      continue;
    const auto Texto = [&](const char* sCampo) { return r.Texto(i, QLatin1String(sCampo)).trimmed(); };
    // A natural person has a birth date and a company a foundation date, each in its own table.
    // Any FISJUR other than "F" takes the foundation date.
    const QDateTime dtNascimento =
        r.DataHora(i, Texto("CLI_FISJUR") == u"F"_qs ? u"PF_DTA_NASCIMENTO"_qs : u"PJ_DTA_NASCIMENTO"_qs);
    // birthDate is a fixed field of the object, so a missing date is replaced by the date of
    // Utilitarios::DataZero() instead of leaving the key out.
    const QDate dNascimento = dtNascimento.isValid() ? dtNascimento.date() : Utilitarios::DataZero();
    const QString sDocumento = Texto("CGCCPF");
    QJsonObject o{
        {u"addresses"_qs, QJsonArray{QJsonObject{{u"addressType"_qs, u"shipping"_qs},
                                                 {u"city"_qs, Texto("CLI_CIDADE")},
                                                 {u"complement"_qs, Texto("CLI_COMPLEMENTO")},
                                                 {u"country"_qs, u"BR"_qs},
                                                 {u"district"_qs, Texto("CLI_BAIRRO")},
                                                 {u"number"_qs, Texto("CLI_NUMERO")},
                                                 {u"state"_qs, Texto("CLI_ESTADO")},
                                                 {u"street"_qs, Rua(Texto("DES_TIPOVIA"), Texto("CLI_LOGRADOURO"))},
                                                 {u"zipcode"_qs, AplicaMascara(Texto("CLI_CEP"), u"000000000"_qs)}}}},
        {u"birthDate"_qs, dNascimento.toString(u"yyyy-MM-dd"_qs) + u"T00:00:00Z"_qs},
        {u"channel"_qs, u"offline"_qs},
        {u"databaseId"_qs, Texto("CLIENTE")},
        {u"division"_qs, TDataLake::Divisao},
        {u"domain"_qs, cfgPv.FDominioDataLake},
        {u"name"_qs, Texto("CLI_NOME")},
        {u"storeBrand"_qs, cfgPv.FMarcaDataLake},
        {u"storeCnpj"_qs, cfgPv.FCNPJDataLake}};
    if (sDocumento.size() > 11)
      o.insert(u"cnpj"_qs, AplicaMascara(sDocumento, u"00000000000000"_qs));
    else
      o.insert(u"cpf"_qs, AplicaMascara(sDocumento, u"00000000000"_qs));
    // The conversion gives 0 for blank text, zeros or text that is not a number, and the licence
    // is then left out. The original text is what gets sent, so its leading zeros survive.
    if (Texto("CARTEIRA_HABILITACAO").toLongLong() > 0)
      o.insert(u"driverLicense"_qs, Texto("CARTEIRA_HABILITACAO"));
    // The statement turns null into 0, which falls outside 1 to 9 and leaves the key out. The
    // range test also protects lFormacao.at() from an index beyond the list.
    const int iFormacao = r.Inteiro(i, u"FORMACAO_ACADEMICA"_qs);
    if (iFormacao >= 1 && iFormacao <= 9)
      o.insert(u"educationLevel"_qs, lFormacao.at(iFormacao));
    // An address without an @ is ignored here, and the key disappears if neither address is
    // usable.
    QJsonArray lEmails;
    for (const char* sCampo : {"E_MAIL_TRABALHO", "E_MAIL_CASA"})
      if (!Texto(sCampo).isEmpty() && Texto(sCampo).contains(u'@'))
        lEmails.append(Texto(sCampo));
    if (!lEmails.isEmpty())
      o.insert(u"emails"_qs, lEmails);
    // Values other than F and M, blank included, write no gender at all.
    if (Texto("SEXO") == u"F"_qs)
      o.insert(u"gender"_qs, u"female"_qs);
    else if (Texto("SEXO") == u"M"_qs)
      o.insert(u"gender"_qs, u"male"_qs);
    if (!Texto("CARGO").isEmpty())
      o.insert(u"jobPosition"_qs, Texto("CARGO"));
    // Null arrives as -1 and not 0, because 0 means "single" in lEstadoCivil. Codes outside 0 to 8
    // leave the key out.
    const int iEstadoCivil = r.Inteiro(i, u"ESTADO_CIVIL"_qs);
    if (iEstadoCivil >= 0 && iEstadoCivil <= 8)
      o.insert(u"maritalStatus"_qs, lEstadoCivil.at(iEstadoCivil));
    // Landlines have eight digits; a mobile number keeps its ninth.
    QJsonArray lFones;
    // A phone needs an area code and at least eight characters; otherwise it is skipped. For a
    // mobile, "987654321" has nine characters and takes the nine-place mask, while "87654321"
    // takes the eight-place one.
    const auto Fone = [&](const char* sDDD, const char* sNumero, bool bCelular) {
      const QString sFone = Texto(sNumero);
      if (sFone.size() > 7 && !Texto(sDDD).isEmpty())
        lFones.append(u"+55"_qs + AplicaMascara(Texto(sDDD), u"00"_qs) +
                      AplicaMascara(sFone, bCelular && sFone.size() >= 9 ? u"000000000"_qs : u"00000000"_qs));
    };
    Fone("DDD_TELEFONE", "TELEFONE", false);
    Fone("DDD_CELULAR", "CELULAR", true);
    if (!lFones.isEmpty())
      o.insert(u"phones"_qs, lFones);
    if (!Texto("IDENTIDADE").isEmpty())
      o.insert(u"rg"_qs, Texto("IDENTIDADE"));
    // Document and marks grow in step, so a customer skipped as in transit gets no mark from this
    // post.
    lObjetos << Compacto(o);
    lMarcas.push_back(marca);
  }
  return Documento(lObjetos);
}

// ---------------------------------------------------------------- products

QString TDataLake::MontaJsonProducts(int iEmpresa, int iRevenda, int iItem, std::vector<TMarcaDataLake>& lMarcas)
{
  // Domain, store brand and store CNPJ of each product come from cfgPv, so this has to run before
  // the loop.
  CarregaConfigDataLake(iEmpresa, iRevenda);
  // Category and group are inner joins: an item without a matching category in the company, or
  // without its group in the brand, is not exported.
  QString sSql =
      u"SELECT ITEM.ITEM_ESTOQUE_PUB AS PROD_CODIGO, ITEM.UNIDADE_MEDIDA AS PROD_UNIDADE, ITEM.POSICAO_FISCAL AS"
      u" PROD_CODIGO_NCM, ITEM.COD_EAN_GTIN, ITEM.ITEM_ESTOQUE, ITEM.DES_ITEM_ESTOQUE, ITEM.MARCA, GRP.DES_GRUPO,"
      u" PCT.DES_CATEGORIA FROM PEC_ITEM_ESTOQUE ITEM INNER JOIN PEC_CATEGORIA PCT ON ITEM.EMPRESA = PCT.EMPRESA"
      u" AND ITEM.CATEGORIA = PCT.CATEGORIA INNER JOIN PEC_GRUPO GRP ON ITEM.MARCA = GRP.MARCA AND ITEM.GRUPO ="
      u" GRP.GRUPO WHERE ITEM.EMPRESA = :EMPRESA"_qs;
  QVariantMap lValores = {{u"EMPRESA"_qs, iEmpresa}};
  // Works as for customers: a given item ignores the sent mark, and the bulk selection reads at
  // most 300 unsent items per call.
  if (iItem != 0) {
    sSql += u" AND ITEM.ITEM_ESTOQUE = :ITEM"_qs;
    lValores.insert(u"ITEM"_qs, iItem);
  } else
    sSql = TDialetoBanco::DoTipo(apl.BancoDados())
               .PrimeirasLinhas(sSql + u" AND COALESCE(ITEM.ENVIADO_DATALAKE, 'N') <> 'S'"_qs, 300);
  const TResultadoConsulta r = con.Consulta(sSql, lValores);
  QStringList lObjetos;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // The mark keeps the internal ITEM_ESTOQUE number, while the object carries the public code as
    // productCode. The two must not be swapped, since the mark identifies the row.
    const TMarcaDataLake marca{TMarcaDataLake::ItemEstoque, iEmpresa, iRevenda, r.Inteiro(i, u"ITEM_ESTOQUE"_qs), {}};
    if (iItem == 0 && EmEnvio(marca))
      continue;
    const auto Texto = [&](const char* sCampo) { return r.Texto(i, QLatin1String(sCampo)).trimmed(); };
    // The item has one description, which fills both name and description. NCM() brings the fiscal
    // position to the form the document uses.
    QJsonObject o{{u"NCM"_qs, NCM(Texto("PROD_CODIGO_NCM"))},
                  {u"categories"_qs, QJsonArray{Texto("DES_CATEGORIA")}},
                  {u"channel"_qs, u"offline"_qs},
                  {u"description"_qs, Texto("DES_ITEM_ESTOQUE")},
                  {u"division"_qs, TDataLake::Divisao},
                  {u"domain"_qs, cfgPv.FDominioDataLake},
                  {u"name"_qs, Texto("DES_ITEM_ESTOQUE")},
                  {u"productBrand"_qs, Texto("MARCA")},
                  {u"productCode"_qs, Texto("PROD_CODIGO")},
                  {u"storeBrand"_qs, cfgPv.FMarcaDataLake},
                  {u"storeCnpj"_qs, cfgPv.FCNPJDataLake},
                  {u"unit"_qs, Texto("PROD_UNIDADE")}};
    // Products carry the GTIN as a one-element array, whereas the inventories below write it as a
    // plain string.
    if (GtinValido(Texto("COD_EAN_GTIN")))
      o.insert(u"gtin"_qs, QJsonArray{Texto("COD_EAN_GTIN")});
    lObjetos << Compacto(o);
    lMarcas.push_back(marca);
  }
  return Documento(lObjetos);
}

// ---------------------------------------------------------------- product inventories

QString TDataLake::MontaJsonProductInventories(int iEmpresa, int iRevenda, const QDate& dInicio, const QDate& dFim,
                                               std::vector<TMarcaDataLake>& lMarcas)
{
  CarregaConfigDataLake(iEmpresa, iRevenda);
  // Available stock is the booked quantity less eight committed ones, nulls counting as 0: 10
  // booked with 3 allocated and 2 quoted leaves 5. The balance is the one stored when the
  // statement runs, not one rebuilt for the movement date. DISTINCT folds repeated movements, but
  // an item moved at two different dates yields two objects with the same stock. No sent mark is
  // tested, so a period can be exported again.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT DISTINCT ITEM.ITEM_ESTOQUE_PUB AS PROD_CODIGO, CAPA.DTA_ENTRADA_SAIDA, ITEM.DES_ITEM_ESTOQUE AS"
      u" PROD_DESCRICAO, ITEM.UNIDADE_MEDIDA AS PROD_UNIDADE, ITEM.POSICAO_FISCAL AS PROD_CODIGO_NCM,"
      u" ITEM.COD_EAN_GTIN, ITEM.PRECO_PUBLICO_ATUAL, NOTA.ITEM_ESTOQUE, COALESCE(EST.QTD_CONTABIL, 0) -"
      u" (COALESCE(EST.QTD_NEGOCIACAO, 0) + COALESCE(EST.QTD_BOUTIQUE, 0) + COALESCE(EST.QTD_ALOCADA, 0) +"
      u" COALESCE(EST.QTD_ORCADA, 0) + COALESCE(EST.QTD_LITIGIO, 0) + COALESCE(EST.QTD_TERCEIROS, 0) +"
      u" COALESCE(EST.QTD_CONFERENCIA, 0) + COALESCE(EST.QTD_COMPROMETIDA, 0)) AS QTD_DISPONIVEL"
      u" FROM FAT_MOVIMENTO_ITEM NOTA INNER JOIN FAT_MOVIMENTO_CAPA CAPA ON CAPA.EMPRESA = NOTA.EMPRESA AND"
      u" CAPA.REVENDA = NOTA.REVENDA AND CAPA.NUMERO_NOTA_FISCAL = NOTA.NUMERO_NOTA_FISCAL AND"
      u" CAPA.SERIE_NOTA_FISCAL = NOTA.SERIE_NOTA_FISCAL AND CAPA.TIPO_TRANSACAO = NOTA.TIPO_TRANSACAO AND"
      u" CAPA.CONTADOR = NOTA.CONTADOR INNER JOIN FAT_TIPO_TRANSACAO TRS ON TRS.TIPO_TRANSACAO = CAPA.TIPO_TRANSACAO"
      u" INNER JOIN PEC_ITEM_ESTOQUE ITEM ON ITEM.EMPRESA = NOTA.EMPRESA AND ITEM.ITEM_ESTOQUE = NOTA.ITEM_ESTOQUE"
      u" INNER JOIN PEC_ITEM_REVENDA EST ON EST.EMPRESA = NOTA.EMPRESA AND EST.REVENDA = NOTA.REVENDA AND"
      u" EST.ITEM_ESTOQUE = NOTA.ITEM_ESTOQUE WHERE CAPA.STATUS = 'F' AND CAPA.CANCELAR = 'C' AND"
      u" TRS.SUBTIPO_TRANSACAO = 'N' AND NOTA.EMPRESA = :EMPRESA AND NOTA.REVENDA = :REVENDA AND"
      u" CAPA.DTA_ENTRADA_SAIDA BETWEEN :INICIO AND :FIM"_qs,
      {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"INICIO"_qs, dInicio}, {u"FIM"_qs, dFim}});
  QStringList lObjetos;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const auto Texto = [&](const char* sCampo) { return r.Texto(i, QLatin1String(sCampo)).trimmed(); };
    // Commitments can exceed the booked quantity: 2 booked and 5 committed give -3, which is sent
    // as 0.
    QJsonObject o{{u"channel"_qs, u"offline"_qs},
                  {u"currency"_qs, u"BRL"_qs},
                  {u"datetime"_qs, r.DataHora(i, u"DTA_ENTRADA_SAIDA"_qs).toString(u"yyyy-MM-ddTHH:mm:ss"_qs) + u'Z'},
                  {u"division"_qs, TDataLake::Divisao},
                  {u"domain"_qs, cfgPv.FDominioDataLake},
                  {u"price"_qs, r.Real(i, u"PRECO_PUBLICO_ATUAL"_qs)},
                  {u"productCode"_qs, Texto("PROD_CODIGO")},
                  {u"stock"_qs, qMax(0.0, r.Real(i, u"QTD_DISPONIVEL"_qs))},
                  {u"storeCnpj"_qs, cfgPv.FCNPJDataLake},
                  {u"unit"_qs, Texto("PROD_UNIDADE")}};
    if (GtinValido(Texto("COD_EAN_GTIN")))
      o.insert(u"gtin"_qs, Texto("COD_EAN_GTIN"));
    lObjetos << Compacto(o);
    // The mark is per item and store, and it alone among these exports carries a date: the end of
    // the period at midnight, not the date of the movement.
    lMarcas.push_back({TMarcaDataLake::ItemRevenda, iEmpresa, iRevenda, r.Inteiro(i, u"ITEM_ESTOQUE"_qs),
                       QDateTime(dFim, QTime(0, 0))});
  }
  return Documento(lObjetos);
}

// ---------------------------------------------------------------- operations of the module

bool TdmFuncoesGeraisServer::UtilizaDataLake(int) const { return true; }

// The pattern shared by the exports here: write pending marks, build the document and its marks
// together, then start the post. An empty document is also handed to IniciaEnvio, which receives
// the name of the target collection first.
void TdmFuncoesGeraisServer::EnviaStoresDataLake(int pEmpresa, int pRevenda)
{
  TDataLake& dl = *pPvDataLake;
  // Comes before the selection, so rows whose post has been accepted are already marked in the
  // table when the builder looks for unsent ones.
  dl.GravaMarcasEnviadas();
  std::vector<TMarcaDataLake> lMarcas;
  const QString sDocumento = dl.MontaJsonStores(pEmpresa, pRevenda, lMarcas);
  // The marks are moved into the post, so lMarcas must not be read after this call.
  dl.IniciaEnvio(u"stores"_qs, sDocumento, {}, QDate(), std::move(lMarcas));
}

// A pCliente of 0 exports the next batch of unsent customers; another value exports that customer
// alone, sent before or not.
void TdmFuncoesGeraisServer::EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
{
  TDataLake& dl = *pPvDataLake;
  dl.GravaMarcasEnviadas();
  std::vector<TMarcaDataLake> lMarcas;
  const QString sDocumento = dl.MontaJsonCustomers(pEmpresa, pRevenda, pCliente, lMarcas);
  dl.IniciaEnvio(u"customers"_qs, sDocumento, {}, QDate(), std::move(lMarcas));
}

// A pItemEstoque of 0 exports the next batch of unsent items; another value exports that item
// alone.
void TdmFuncoesGeraisServer::EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
{
  TDataLake& dl = *pPvDataLake;
  dl.GravaMarcasEnviadas();
  std::vector<TMarcaDataLake> lMarcas;
  const QString sDocumento = dl.MontaJsonProducts(pEmpresa, pRevenda, pItemEstoque, lMarcas);
  dl.IniciaEnvio(u"products"_qs, sDocumento, {}, QDate(), std::move(lMarcas));
}

// The times of both limits are dropped and the period is given to the statement as whole dates.
// The end date is also passed to IniciaEnvio, where the other master data pass an empty one.
void TdmFuncoesGeraisServer::EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio,
                                                             const QDateTime& pDtaFim)
{
  TDataLake& dl = *pPvDataLake;
  dl.GravaMarcasEnviadas();
  std::vector<TMarcaDataLake> lMarcas;
  const QString sDocumento =
      dl.MontaJsonProductInventories(pEmpresa, pRevenda, pDtaInicio.date(), pDtaFim.date(), lMarcas);
  dl.IniciaEnvio(u"product-inventories"_qs, sDocumento, {}, pDtaFim.date(), std::move(lMarcas));
}
