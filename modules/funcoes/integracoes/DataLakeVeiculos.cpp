// Data-lake vehicles and labour services: the documents of the data-lake library and their
// posts through the module's export.

#include "modules/funcoes/integracoes/DataLakeVeiculos.h"

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/ConsultaBanco.h"
#include "app/RequisicaoREST.h"
#include "db/Conexao.h"
#include "db/ObjetosPrograma.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Wraps the one object in an array, because a document is a list: {"unit":"HR"} goes out as
// [{"unit":"HR"}]. The text is never empty, so Envia can read an empty string as a row that was
// not found.
QString Documento(const QJsonObject& o)
{
  return u'[' + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + u']';
}

// The fields every object carries: the store and where it sells.
void Loja(QJsonObject& o, const TConfigDataLake& cfg)
{
  o.insert(u"channel"_qs, u"offline"_qs);
  o.insert(u"division"_qs, TDataLake::Divisao);
  // cfg must already hold the settings of the store being sent, so both builders call
  // CarregaConfigDataLake before they pass dl.Config() here.
  o.insert(u"domain"_qs, cfg.FDominioDataLake);
  o.insert(u"storeBrand"_qs, cfg.FMarcaDataLake);
  o.insert(u"storeCnpj"_qs, cfg.FCNPJDataLake);
}

// Leaves the key out of the object instead of sending it with an empty string. The test does not
// trim, so the builders pass column text already trimmed by their Texto.
void SeHouver(QJsonObject& o, const QString& sChave, const QString& sValor)
{
  if (!sValor.isEmpty())
    o.insert(sChave, sValor);
}

// Writes the marks of the posts accepted so far, builds the document and posts it, waiting for
// the answer. A row that does not exist, a refused post and a post that failed on its way raise
// with sRegistro ("Veículo 31 da empresa 1"); the row is then not marked, so it can go again.
void Envia(TdmConexao& con, TDataLake& dl, const QString& sOperacao, const QString& sRegistro,
           const std::function<QString(std::vector<TMarcaDataLake>&)>& fMonta)
{
  // The marks go in after an accepted post, where a missing column would only keep them waiting.
  ExigeObjetos(con, TRecursoBanco::DataLakeVeiculos);
  // Runs before the new document is built, so the marks of earlier posts do not depend on whether
  // this row exists or is accepted.
  dl.GravaMarcasEnviadas();
  // Filled by fMonta through the reference and then moved into EnviaAgora, so the mark travels
  // with the post it belongs to. The vector must not be read after that call.
  std::vector<TMarcaDataLake> lMarcas;
  const QString sDocumento = fMonta(lMarcas);
  if (sDocumento.isEmpty())
    throw EDataLakeNFePdt(sRegistro + QStringLiteral(" não encontrado: não enviado ao data lake."));
  // Stays empty when the service accepts and holds its answer when it refuses. It lives outside
  // the try so that the refusal is raised below, out of reach of the handlers that word an error
  // as a post not sent.
  std::optional<QString> sRecusa;
  try {
    sRecusa = dl.EnviaAgora(sOperacao, sDocumento, std::move(lMarcas));
  } catch (const EErroREST& e) {
    // Sent and unanswered, the service may have it: it is not marked all the same.
    throw EDataLakeNFePdt(sRegistro + (e.PedidoEnviado ? QStringLiteral(" sem resposta do data lake: %1 Não foi"
                                                                        " marcado como enviado.")
                                                       : QStringLiteral(" não enviado ao data lake: %1"))
                                          .arg(e.Mensagem));
  } catch (const std::exception& e) {
    throw EDataLakeNFePdt(sRegistro + QStringLiteral(" não enviado ao data lake: %1").arg(QString::fromUtf8(e.what())));
  }
  if (sRecusa)
    throw EDataLakeNFePdt(
        sRegistro + QStringLiteral(" recusado pelo data lake: [%1]. Não foi marcado como enviado.").arg(*sRecusa));
}

} // namespace

// ---------------------------------------------------------------- vehicles

QString TDataLakeNFePdtExportacao::MontaJsonVehicles(int iEmpresa, int iRevenda, int iVeiculo,
                                                     std::vector<TMarcaDataLake>& lMarcas)
{
  TDataLake& dl = srv.DataLake();
  // Must come before dl.Config() is read further down, or Loja would write another store's
  // settings.
  dl.CarregaConfigDataLake(iEmpresa, iRevenda);
  // The left joins keep the vehicle when its model, family, colour or follow-up record is missing.
  // The family is reached through the model, so without a model there is no family or brand
  // either. The vehicle is looked up by company and code alone: iRevenda only chooses the settings
  // and goes into the mark.
  const TResultadoConsulta r = srv.Conexao().Consulta(
      u"SELECT V.VEICULO, V.CHASSI, V.NOVO_USADO, V.MODELO, V.POSICAO_FISCAL, V.COD_EAN_GTIN, V.DTA_ENTRADA,"
      u" V.DTA_VENDA, M.DES_MODELO, F.DES_FAMILIA, F.MARCA, C.DES_COR, S.PLACA, S.ANO_MODELO, S.ANO_FABRICACAO"
      u" FROM VEI_VEICULO V LEFT JOIN VEI_MODELO M ON M.EMPRESA = V.EMPRESA AND M.MODELO = V.MODELO"
      u" LEFT JOIN VEI_FAMILIA F ON F.EMPRESA = M.EMPRESA AND F.FAMILIA = M.FAMILIA"
      u" LEFT JOIN VEI_COR C ON C.EMPRESA = V.EMPRESA AND C.COR = V.COR"
      u" LEFT JOIN OFI_FICHA_SEGUIMENTO S ON S.EMPRESA = V.EMPRESA AND S.CHASSI = V.CHASSI"
      u" WHERE V.EMPRESA = :EMPRESA AND V.VEICULO = :VEICULO"_qs,
      {{u"EMPRESA"_qs, iEmpresa}, {u"VEICULO"_qs, iVeiculo}});
  if (r.Vazio())
    return QString();
  const auto Texto = [&](const char* sCampo) { return r.Texto(0, QLatin1String(sCampo)).trimmed(); };
  // These keys are written even when their column is empty. The optional ones below go through
  // SeHouver or a test of their own.
  QJsonObject o{{u"NCM"_qs, TDataLake::NCM(Texto("POSICAO_FISCAL"))},
                {u"chassis"_qs, Texto("CHASSI")},
                {u"modelCode"_qs, Texto("MODELO")},
                {u"modelName"_qs, Texto("DES_MODELO")},
                {u"productCode"_qs, Texto("VEICULO")}};
  Loja(o, dl.Config());
  SeHouver(o, u"brand"_qs, Texto("MARCA"));
  SeHouver(o, u"color"_qs, Texto("DES_COR"));
  const QString sNovoUsado = Texto("NOVO_USADO");
  // N becomes "new" and U becomes "used". Another value gives an empty text, so SeHouver leaves
  // the condition out.
  SeHouver(o, u"condition"_qs, sNovoUsado == u"N"_qs ? u"new"_qs : sNovoUsado == u"U"_qs ? u"used"_qs : QString());
  SeHouver(o, u"entryDate"_qs, TDataLake::DataDocumento(r.DataHora(0, u"DTA_ENTRADA"_qs)));
  SeHouver(o, u"family"_qs, Texto("DES_FAMILIA"));
  const QString sGtin = Texto("COD_EAN_GTIN");
  // "SEM GTIN" is the text used for a product without a barcode. It is searched for inside the
  // value, so extra characters around it do not let it through as a code.
  if (!sGtin.contains(u"SEM GTIN"_qs))
    SeHouver(o, u"gtin"_qs, sGtin);
  SeHouver(o, u"licensePlate"_qs, Texto("PLACA"));
  // The years go as JSON numbers, 2023 and not "2023". They are tested as text first, so a blank
  // year leaves its key out.
  for (const auto& [sChave, sCampo] :
       {std::pair{u"manufactureYear"_qs, "ANO_FABRICACAO"}, std::pair{u"modelYear"_qs, "ANO_MODELO"}})
    if (!Texto(sCampo).isEmpty())
      o.insert(sChave, r.Inteiro(0, QLatin1String(sCampo)));
  SeHouver(o, u"saleDate"_qs, TDataLake::DataDocumento(r.DataHora(0, u"DTA_VENDA"_qs)));
  // Added only once the row is known to exist, with the key that identifies it.
  lMarcas.push_back({TMarcaDataLake::Veiculo, iEmpresa, iRevenda, iVeiculo, {}});
  return Documento(o);
}

void TDataLakeNFePdtExportacao::EnviaDLVeiculo(TConexaoGeral01&, const QByteArray& sTecnologia, int Empresa,
                                               int Revenda, const QString& Veiculo)
{
  VerificaTecnologia(sTecnologia);
  bool bNumero = false;
  // The whole text must be a number once trimmed: " 31 " gives 31, while "31A" or an empty text
  // raises before the database is touched.
  const int iVeiculo = Veiculo.trimmed().toInt(&bNumero);
  if (!bNumero)
    throw EDataLakeNFePdt(QStringLiteral("Código de veículo inválido para o data lake: [%1].").arg(Veiculo));
  // The lambda captures by reference, which holds because Envia calls it before returning.
  Envia(srv.Conexao(), srv.DataLake(), u"vehicles"_qs,
        QStringLiteral("Veículo %1 da empresa %2").arg(iVeiculo).arg(Empresa),
        [&](std::vector<TMarcaDataLake>& lMarcas) { return MontaJsonVehicles(Empresa, Revenda, iVeiculo, lMarcas); });
}

// ---------------------------------------------------------------- labour services

QString TDataLakeNFePdtExportacao::MontaJsonLaborServices(int iEmpresa, int iRevenda, int iServico,
                                                          std::vector<TMarcaDataLake>& lMarcas)
{
  TDataLake& dl = srv.DataLake();
  dl.CarregaConfigDataLake(iEmpresa, iRevenda);
  // The service's code is text in the table: it is compared as text.
  const TResultadoConsulta r = srv.Conexao().Consulta(
      u"SELECT S.SERVICO, S.DES_SERVICO, S.MAODEOBRA, S.CATEGORIA, S.VAL_SERVICO_UNITARIO, MO.DES_RESUMIDA,"
      u" MO.DESCRICAO, MO.CATEGORIA_SERVICO FROM OFI_SERVICO S LEFT JOIN OFI_MAODEOBRA MO ON"
      u" MO.EMPRESA = S.EMPRESA AND MO.MAODEOBRA = S.MAODEOBRA WHERE S.EMPRESA = :EMPRESA AND S.SERVICO = :SERVICO"_qs,
      {{u"EMPRESA"_qs, iEmpresa}, {u"SERVICO"_qs, QString::number(iServico)}});
  if (r.Vazio())
    return QString();
  const auto Texto = [&](const char* sCampo) { return r.Texto(0, QLatin1String(sCampo)).trimmed(); };
  // productCode is the code of the labour (MAODEOBRA) and serviceCode that of the service, so
  // several services can share one productCode.
  QJsonObject o{{u"name"_qs, Texto("DES_SERVICO")},
                {u"productCode"_qs, Texto("MAODEOBRA")},
                {u"serviceCode"_qs, Texto("SERVICO")},
                {u"unit"_qs, u"HR"_qs}};
  Loja(o, dl.Config());
  // The labour's full description is preferred and the short one stands in for it. With both blank
  // the key is left out.
  const QString sDescricao = Texto("DESCRICAO");
  SeHouver(o, u"description"_qs, sDescricao.isEmpty() ? Texto("DES_RESUMIDA") : sDescricao);
  // The service's own category wins over that of its labour: a blank CATEGORIA with
  // CATEGORIA_SERVICO 4 sends 4. With both blank no category is sent.
  const char* sCategoria = Texto("CATEGORIA").isEmpty() ? "CATEGORIA_SERVICO" : "CATEGORIA";
  if (!Texto(sCategoria).isEmpty())
    o.insert(u"category"_qs, r.Inteiro(0, QLatin1String(sCategoria)));
  // Currency and price go together or not at all: 120.5 sends both, while a zero or negative price
  // sends neither.
  const double dPreco = r.Real(0, u"VAL_SERVICO_UNITARIO"_qs);
  if (dPreco > 0) {
    o.insert(u"currency"_qs, u"BRL"_qs);
    o.insert(u"unitPrice"_qs, dPreco);
  }
  lMarcas.push_back({TMarcaDataLake::Servico, iEmpresa, iRevenda, iServico, {}});
  return Documento(o);
}

void TDataLakeNFePdtExportacao::EnviaDLMaoDeObra(TConexaoGeral01&, const QByteArray& sTecnologia, int Empresa,
                                                 int Revenda, int Servico)
{
  // Checked before anything else, so a wrong technology raises without a query or a post. The code
  // already arrives as a number and needs no conversion here.
  VerificaTecnologia(sTecnologia);
  Envia(
      srv.Conexao(), srv.DataLake(), u"labor-services"_qs, QStringLiteral("Serviço %1 da empresa %2").arg(Servico).arg(Empresa),
      [&](std::vector<TMarcaDataLake>& lMarcas) { return MontaJsonLaborServices(Empresa, Revenda, Servico, lMarcas); });
}
