// Fiscal document helpers of the client half: the dealership's time zone, whether the electronic
// invoices of an operation are authorised, the invoice number as shown, the EFD block and the
// document model of an invoice, and the DANFE and invoice image files of the dealership.
#include "modules/funcoes/CaminhosEstacao.h"
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "app/Texto.h"
#include "db/Conexao.h"

#include <QFileInfo>

namespace {

const QString sListaD100 = u" '07','08','8B','09','10','11','26','27','57','63','67' "_qs;
const QString sListaD500 = u" '1301', '1302', '1303', '1304', '2301', '2302', '2303', '2304' "_qs;

// Whether the text occurs in the list, as the suite's Pos does: an empty text never does.
bool Ocorre(const QString& sTexto, const QString& sLista) { return !sTexto.isEmpty() && sLista.contains(sTexto); }

// The code between single quotes occurs in the list.
bool EntreAspasEm(const QString& sCodigo, const QString& sLista) { return sLista.contains(u'\'' + sCodigo + u'\''); }

const QString sParametrosIncorretos = u"Parâmetros de visualização de imagens incorretos."_qs;

} // namespace

// ---------------------------------------------------------------- time zone

void TFuncoesGeraisFiscal::ObtemActiveTimeBias(int& iBias)
{
  const auto& fBias = pPvServidor->ServicosFiscais().ObtemActiveTimeBias;
  iBias = fBias ? fBias() : 0;
}

int TFuncoesGeraisFiscal::ObtemFusoHorario()
{
  const int iFuso = pPvConexao->ExecutaSQLInteger(
      u"select coalesce(FUSO_HORARIO, 0) from GER_REVENDA where EMPRESA = %1 and REVENDA = %2"_qs
          .arg(pPvAplicacao->Empresa())
          .arg(pPvAplicacao->Revenda()));
  if (iFuso != 0)
    return iFuso;
  int iBias = 0;
  ObtemActiveTimeBias(iBias);
  return iBias;
}

// ---------------------------------------------------------------- invoices of an operation

bool TFuncoesGeraisDocumentos::NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao)
{
  // An electronic invoice without a situation is not authorised either; a check that could not
  // run authorises nothing.
  QString sPendente;
  if (!pPvConexao->ExecutaSQLString(
          u"select distinct coalesce(NFE_SITUACAO,'N') from FAT_MOVIMENTO_CAPA where EMPRESA = %1 "
          "and REVENDA = %2 and OPERACAO = %3 and STATUS <> 'C' and TIPO_NF = 'E' "
          "and coalesce(NFE_SITUACAO,'N') <> 'A'"_qs.arg(pfEmpresa)
              .arg(pfRevenda)
              .arg(pfOperacao),
          sPendente))
    return false;
  return sPendente.isEmpty();
}

QString TFuncoesGeraisDocumentos::DefineNumeroNota(const QString& sPfNumeroNF) const
{
  return sPfNumeroNF.size() < 10 ? sPfNumeroNF : sPfNumeroNF.right(9);
}

// ---------------------------------------------------------------- EFD block and document model

bool TFuncoesGeraisDocumentos::VaiParaC500(const QString& sPfModelo, const QString& sPfCFOP) const
{
  return EntreAspasEm(sPfCFOP, u" '1251', '1252', '1253', '1254', '2251', '2252', '2253', '2254' "_qs) ||
         EntreAspasEm(sPfModelo, u" '06','28','29','66' "_qs);
}

QString TFuncoesGeraisDocumentos::RetornaBlocoPisCofins(const QString& sPfModeloDoc, const QString& sPfCFOP) const
{
  if (sPfModeloDoc == u"SERVICO")
    return u"A100"_qs;
  if (EntreAspasEm(sPfModeloDoc, u" '01','1B','04','55','65' "_qs))
    return u"C100"_qs;
  if (VaiParaC500(sPfModeloDoc, sPfCFOP))
    return u"C500"_qs;
  if (EntreAspasEm(sPfModeloDoc, sListaD100))
    return u"D100"_qs;
  if (EntreAspasEm(sPfCFOP, sListaD500))
    return u"D500"_qs;
  return u"F"_qs;
}

QString TFuncoesGeraisDocumentos::fRetornaModeloNF(const QString& sPfSERIE_NOTA_FISCAL,
                                                   const QString& sPfCOD_MODELO_NF_USOFISCAL,
                                                   const QString& sPfNFE_CHAVE_ACESSO,
                                                   const QString& sPfNFSE_CHAVE_ACESSO, const QString& sPfCFOP,
                                                   double dPfTOT_servicos, const QString& sPfChamadoDe,
                                                   const QString& sPfVersaoLayOut) const
{
  if (sPfSERIE_NOTA_FISCAL == u"ECF")
    return u"2D"_qs;
  const QString sModelo = sPfCOD_MODELO_NF_USOFISCAL;
  if (sModelo == u"65" || sModelo == u"59")
    return sModelo;
  if (sPfChamadoDe != u"SpedFiscal") {
    if (EntreAspasEm(sModelo, sListaD100) || VaiParaC500(sModelo, sPfCFOP) || EntreAspasEm(sPfCFOP, sListaD500))
      return sModelo;
  } else if (Ocorre(sModelo, u" '21', '22' "_qs) || (Ocorre(sModelo, u" '62' "_qs) && sPfVersaoLayOut >= u"17") ||
             Ocorre(sModelo, u" '06','28','29','66' "_qs)) {
    return sModelo;
  }
  const QString sModeloOu01 = sModelo.isEmpty() ? u"01"_qs : sModelo;
  if (!sPfNFE_CHAVE_ACESSO.isEmpty())
    return u"55"_qs;
  if (!sPfChamadoDe.isEmpty())
    return sModeloOu01;
  if (!sPfNFSE_CHAVE_ACESSO.isEmpty() || dPfTOT_servicos > 0)
    return u"SERVICO"_qs;
  return sModeloOu01;
}

// ---------------------------------------------------------------- DANFE and invoice images

void TFuncoesGeraisEstacao::CarregaChaveCliente(int PCliente)
{
  Cliente = QStringLiteral("%1").arg(pPvServidor->NumeroCPFCNPJCliente(PCliente), 14, 10, QLatin1Char('0'));
}

bool TParteFuncoes::AbreArquivo(const QString& sCaminho)
{
  return AbreNoSistema ? AbreNoSistema(sCaminho) : AbrePadrao(sCaminho);
}

bool TFuncoesGeraisEstacao::CarregaPastaDanfe()
{
  const TdmFuncoesGeraisServer::TParametrosImagem p =
      pPvServidor->ParametrosImagem(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  dir_imagem_nota_fiscal = p.sDirImagemNotaFiscal;
  separador = p.sSeparador;
  if (dir_imagem_nota_fiscal.isEmpty()) {
    MensagemDlg(sParametrosIncorretos, mtInformation, mbOK);
    return false;
  }
  return true;
}

bool TFuncoesGeraisEstacao::GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota,
                                              const QString& PSerie)
{
  if (!CarregaPastaDanfe())
    return false;
  CarregaChaveCliente(PCliente);
  const QString sSufixo = QFileInfo(PArquivoOrigem).suffix();
  sPbNomeArquivo = Cliente + separador + Pnota + separador + PSerie + separador + u"Danfe"_qs +
                   (sSufixo.isEmpty() ? QString() : u'.' + sSufixo);
  // The number and series come from outside: the name must stay a file of the folder.
  if (!NomeDeArquivoSimples(sPbNomeArquivo))
    return false;
  const QString sDestino = dir_imagem_nota_fiscal + sPbNomeArquivo;
  // Copied beside the DANFE already there and put in its place whole: a copy refused keeps it.
  return QFileInfo(PArquivoOrigem).isFile() && CopiaArquivo(PArquivoOrigem, sDestino);
}

bool TFuncoesGeraisEstacao::VisualizaArquivoDanfe(const QString& PNomeArquivo)
{
  if (PNomeArquivo.isEmpty())
    return true;
  if (!CarregaPastaDanfe())
    return false;
  // Only a file of the folder is opened.
  if (!NomeDeArquivoSimples(PNomeArquivo))
    return false;
  const QString sArquivo = dir_imagem_nota_fiscal + PNomeArquivo;
  if (!QFileInfo(sArquivo).isFile())
    return false;
  AbreArquivo(sArquivo);
  return true;
}

bool TFuncoesGeraisEstacao::VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie)
{
  if (!CarregaParametrosImagem())
    return true;
  CarregaChaveCliente(PCliente);
  const int iTerminacoes = ContaOcorrencias(terminacao, u","_qs) + 1;
  bool bAbriu = false;
  for (int i = 1; i <= iTerminacoes; ++i) {
    const QString sNome =
        Cliente + separador + Pnota + separador + PSerie + u'.' + ExtraiCampo(terminacao, i, u',').trimmed();
    if (!NomeDeArquivoSimples(sNome))
      continue;
    const QString sArquivo = dir_imagem_nota_fiscal + sNome;
    if (QFileInfo(sArquivo).isFile()) {
      AbreArquivo(sArquivo);
      bAbriu = true;
    }
  }
  return bAbriu;
}
