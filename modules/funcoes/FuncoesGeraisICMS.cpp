// ICMS rules of the client half: the relieved-ICMS forwarders with the general module's message
// callback, the relief reasons accepted per CST and the taxpayer test of the DIFAL.
#include "modules/funcoes/FuncoesGerais.h"

#include "db/Conexao.h"
#include "modules/geral/Geral.h"

namespace {

// Reasons of relief (motivo de desoneração) with their texts; code 2 has none.
const QList<std::pair<int, QString>>& TextosMotivos()
{
  // The list is built on the first call and shared by reference afterwards. Code 90 has a text
  // here so that a reason typed by the user can be named, though no CST family below accepts it.
  static const QList<std::pair<int, QString>> l{
      {1, u"1=Táxi"_qs},
      {3, u"3=Produtor Agropecuário"_qs},
      {4, u"4=Frotista/Locadora"_qs},
      {5, u"5=Diplomático/Consular"_qs},
      {6, u"6=Utilitários e Motocicletas da Amazônia Ocidental e Áreas de Livre Comércio (Resolução 714/88 e "
          "790/94 - CONTRAN e suas alterações)"_qs},
      {7, u"7=SUFRAMA"_qs},
      {8, u"8=Venda a Órgão Público"_qs},
      {9, u"9=Outros"_qs},
      {10, u"10=Deficiente Condutor (Convênio ICMS 38/12)"_qs},
      {11, u"11=Deficiente Não Condutor (Convênio ICMS 38/12)"_qs},
      {12, u"12=Órgão de fomento e desenvolvimento agropecuário"_qs},
      {90, u"90-Solicitado Pelo Fisco"_qs},
  };
  return l;
}

// The accepted reasons of a CST text as ",3,9,12,": the codes that every CST family found in the
// text accepts; empty when no family is found.
QString MotivosDesoneracaoPorCST(const QString& sCST)
{
  // A family is found by searching the CST text for either spelling, so one text may hold several
  // CSTs and match several families at once.
  struct TFamilia
  {
    QString s2, s3;
    QList<int> lMotivos;
  };
  // Reason 9 is in each family, so families found together always share at least one code. This
  // matters because the caller reads an empty result as "any reason accepted"; a new family
  // without 9 could make two known families look like none.
  static const QList<TFamilia> lFamilias{
      {u"20"_qs, u"020"_qs, {3, 9, 12}},
      {u"30"_qs, u"030"_qs, {6, 7, 9}},
      {u"40"_qs, u"040"_qs, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {u"70"_qs, u"070"_qs, {3, 9, 12}},
  };
  QString sLista;
  // The upper bound is the highest code in the families above; a family given a higher code needs
  // it raised. Example: a text with 20 and 30 meets {3, 9, 12} and {6, 7, 9}, which leaves ",9,".
  for (int iMotivo = 1; iMotivo <= 12; ++iMotivo) {
    bool bAlguma = false, bTodas = true;
    for (const TFamilia& f : lFamilias)
      if (sCST.contains(f.s2) || sCST.contains(f.s3)) {
        bAlguma = true;
        bTodas = bTodas && f.lMotivos.contains(iMotivo);
      }
    // bTodas starts true and stays so when no family matches, so bAlguma is what keeps an unknown
    // CST from collecting all twelve codes.
    if (bAlguma && bTodas)
      sLista += u',' + QString::number(iMotivo);
  }
  // The closing comma lets a code be searched for with a comma on both sides, so that 1 is not
  // found inside ",10,11,".
  return sLista.isEmpty() ? QString() : sLista + u',';
}

// The texts of a comma list of reasons, one per line, each once; codes without a text skipped.
QString DescricaoMotivoDesoneracao(const QString& sLista)
{
  QStringList lTextos;
  // Skipping empty parts drops the outer commas of a list such as ",3,9,12,"; a single code
  // without commas works as well.
  for (const QString& sCodigo : sLista.split(u',', Qt::SkipEmptyParts)) {
    // toInt gives 0 for a text that is no number, so the flag tells the two apart.
    bool bNumero = false;
    const int iCodigo = sCodigo.trimmed().toInt(&bNumero);
    if (!bNumero)
      continue;
    for (const auto& [i, sTexto] : TextosMotivos())
      if (i == iCodigo && !lTextos.contains(sTexto))
        lTextos.append(sTexto);
  }
  return lTextos.join(u'\r');
}

} // namespace

double TFuncoesGeraisICMS::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao,
                                           double PValLiquidoItem_I, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                           bool PConsumidorFinal)
{
  // The callback goes between the net value and the company, a place that differs among these
  // three forwarders.
  return pPvServidor->CalculaICMSItem(PCodigoItem, PCodigoCliente, PCodigoTransacao, PValLiquidoItem_I,
                                      pPvGeral->MensagemCallback(), pEmpresa, pRevenda, PIndicadorPresenca,
                                      PConsumidorFinal);
}

double TFuncoesGeraisICMS::CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente,
                                                        const QString& PCodigoTransacao, int PCodigoTributacaoVeiculo,
                                                        double PValLiquidoVeiculo, int pEmpresa, int pRevenda,
                                                        int PIndicadorPresenca, bool PConsumidorFinal)
{
  return pPvServidor->CalculaICMSDesoneradoVeiculo(PVeiculo, PCodigoCliente, PCodigoTransacao, PCodigoTributacaoVeiculo,
                                                   PValLiquidoVeiculo, pPvGeral->MensagemCallback(), pEmpresa, pRevenda,
                                                   PIndicadorPresenca, PConsumidorFinal);
}

double TFuncoesGeraisICMS::CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao,
                                                          int PCodigoTributacao, int PCodigoOperacao,
                                                          double PValLiquido, int pEmpresa, int pRevenda,
                                                          int PIndicadorPresenca, double PValorPisMaisValorCofins)
{
  // This call takes no final-consumer flag; its last argument is the PIS plus COFINS value.
  return pPvServidor->CalculaICMSDesoneradoDescLivre(PCodigoCliente, PCodigoTransacao, PCodigoTributacao,
                                                     PCodigoOperacao, PValLiquido, pPvGeral->MensagemCallback(),
                                                     pEmpresa, pRevenda, PIndicadorPresenca, PValorPisMaisValorCofins);
}

// An empty reason is searched for as ",,", which the list never holds, so it is refused whenever
// the CST belongs to a known family.
bool TFuncoesGeraisICMS::VerificaMotivoDesoneracaoPorCST(const QString& sPCST, const QString& sPMotivoDesoneracao,
                                                         QString& sPErro)
{
  sPErro.clear();
  const QString sAceitos = MotivosDesoneracaoPorCST(sPCST);
  if (sAceitos.isEmpty() || sAceitos.contains(u',' + sPMotivoDesoneracao + u','))
    return true;
  // For CST 20 and reason 7 the message quotes "7=SUFRAMA" and then lists the texts of 3, 9 and
  // 12, one per line. A reason without a text, such as 2, leaves the first quotes empty.
  sPErro = u"Motivo da Desoneração informada \""_qs + DescricaoMotivoDesoneracao(sPMotivoDesoneracao) +
           u"\" Incorreta.\r\rInforme os seguintes motivos aceitos para esta(s) CST(s) \""_qs + sPCST + u"\":\r"_qs +
           DescricaoMotivoDesoneracao(sAceitos);
  return false;
}

bool TFuncoesGeraisICMS::ClienteAptoParaDifal(int PCliente)
{
  // The left joins keep the customer's row when either person table has no record; the
  // registration from that table is then null.
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select C.FISJUR, C.PRODUTOR_RURAL, C.INDICADOR_IE, F.INSCRICAO_ESTADUAL IE_PRODUTOR, "
                           "J.INSCRICAO_ESTADUAL IE_JURIDICO from FAT_CLIENTE C "
                           "left join FAT_PESSOA_FISICA F on F.CLIENTE = C.CLIENTE "
                           "left join FAT_PESSOA_JURIDICA J on J.CLIENTE = C.CLIENTE where C.CLIENTE = :CLIENTE"_qs,
                           {{u"CLIENTE"_qs, PCliente}});
  if (r.Vazio())
    return false;
  const QString sFisJur = r.Texto(0, u"FISJUR"_qs).trimmed();
  // Nullness is read from the text because an int cannot carry it; the last test needs the
  // difference.
  const bool bIndicadorNulo = r.Texto(0, u"INDICADOR_IE"_qs).isEmpty();
  const int iIndicador = r.Inteiro(0, u"INDICADOR_IE"_qs);
  if (sFisJur == u"F" && r.Texto(0, u"PRODUTOR_RURAL"_qs) == u"S" &&
      !r.Texto(0, u"IE_PRODUTOR"_qs).trimmed().isEmpty() && iIndicador != 9)
    return true;
  if (sFisJur == u"J" && iIndicador != 9 && !r.Texto(0, u"IE_JURIDICO"_qs).trimmed().isEmpty())
    return true;
  // Indicator 1 is enough by itself, whatever the person type and even without a state
  // registration.
  if (iIndicador == 1)
    return true;
  // Only a natural person can still qualify here: with indicator 2 and no registration the answer
  // is true, while a company with the same data gets false.
  return sFisJur == u"F" && iIndicador != 9 && !bIndicadorNulo;
}
