// Download of the NF-e and CT-e documents addressed to the dealership (see ServicosFiscais.h).

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "app/MensagemCallback.h"
#include "app/Texto.h"
#include "db/ComandoPreparado.h"
#include "db/Conexao.h"
#include "db/ObjetosPrograma.h"
#include "db/TiposDataSet.h"
#include "fiscal/cte300/procCTe_v300.h"
#include "fiscal/distribuicao/resNFe_v100.h"
#include "fiscal/distribuicao/retDistCTeInt_v100.h"
#include "fiscal/distribuicao/retDistDFeInt_v100.h"
#include "fiscal/model/ConversaoLeitor.h"
#include "fiscal/nfe310/procNFe_v310.h"
#include "fiscal/services/NfeDMSServer.h"
#include "modules/fiscal/AjustesFiscais.h"
#include "modules/fiscal/LeituraNota.h"
#include "modules/geral/GeralServer.h"

#include <QJsonValue>

#include <limits>
#include <optional>

namespace {

const QString NUMERADOR_NSU = QStringLiteral("ULTIMO_NSU");

// After these answers (and after a batch that reaches maxNSU) the service must not be asked for
// an hour: it answers "656" (Consumo Indevido) to a consumer that does, and keeps refusing one
// that asks below the ultNSU given.
bool PedeEspera(const QString& sStatus) { return sStatus == u"137" || sStatus == u"656"; }
constexpr qint64 SEGUNDOS_ESPERA = 3600;

// A document the download cannot store.
class EDocumentoIlegivel : public std::runtime_error
{
public:
  explicit EDocumentoIlegivel(const QString& sMotivo) : std::runtime_error(sMotivo.toStdString()) {}
};

} // namespace

// The rows of a document, named apart from the file's helpers: the batch's documents
// (TDocumentoLote) hold them.
namespace DownloadDFe {

// The row of FAT_NFE_DOWNLOAD of a document.
struct TLinhaDownload
{
  QString sChave;
  int iNumero = 0;
  int iSerie = 0;
  std::optional<double> dValor; // unset: not known
  QDateTime dtEmissao;          // invalid: not known
  QString sStatus;
  QVariant vModelo;      // CT-e only
  bool bCompleto = true; // NFE_DOWNLOAD 'S' (a summary leaves it unset)
  QString sCnpjEmitente, sIEEmitente, sRazaoSocial;
};

// The row of FAT_XMLNFE_RECEBIDO of a whole document.
struct TLinhaXml
{
  QString sCnpjEmissor;
  QVariant vNumero, vSerie;
  QDate dEmissao;
  QString sCnpjDestinatario;
  double dValor = 0;
  QString sXml;
  bool bConhecimento = false;
};

// A document left out: the row of FAT_NFE_DOWNLOAD_FALHA.
struct TFalha
{
  QString sSchema;
  QString sChave; // empty when it could not be read
  QString sMotivo;
};

} // namespace DownloadDFe

namespace {

using DownloadDFe::TFalha;
using DownloadDFe::TLinhaDownload;
using DownloadDFe::TLinhaXml;

int InteiroOuZero(const QString& s)
{
  bool bOk = false;
  const int i = s.trimmed().toInt(&bOk);
  return bOk ? i : 0;
}

qint64 NSUOuZero(const QString& s)
{
  bool bOk = false;
  const qint64 i = s.trimmed().toLongLong(&bOk);
  return bOk ? i : 0;
}

QVariant InteiroOuNulo(const QString& s)
{
  bool bOk = false;
  const int i = s.trimmed().toInt(&bOk);
  return bOk ? QVariant(i) : QVariant();
}

// A CNPJ (or CPF) for the numeric columns: its digits; null when there are none, or when it
// holds letters (an alphanumeric CNPJ, which no number stands for).
QVariant CnpjNumerico(const QString& s)
{
  QString sDigitos;
  for (QChar c : s) {
    if (c.isLetter())
      return QVariant();
    if (c.isDigit() && c.unicode() < 128)
      sDigitos += c;
  }
  return sDigitos.isEmpty() ? QVariant() : QVariant(sDigitos.toLongLong());
}

// A value of the layouts' TDec_1302 (vNF of a summary, vTPrest of a CT-e; the columns are
// NUMERIC(15,2)) by the NF-e reader's rule: one it does not allow throws (EValorInvalido). The
// layouts require it: an element missing or empty is no value 0, the document is unreadable.
double Valor1302(const TXMLNode& no, const char* sNome)
{
  if (no.IsNull() || no.Text().trimmed().isEmpty())
    throw EDocumentoIlegivel(QStringLiteral("valor ausente em %1").arg(QLatin1String(sNome)));
  return LeDecimal(no.Valor(), 13);
}

// An issue date "yyyy-mm-ddThh:nn:ss..." taken apart as "dd/mm/yyyy hh:nn:ss"; the current
// moment when that does not convert.
QDateTime DataHoraEmissao(const QString& s)
{
  const QDateTime dt = QDateTime::fromString(s.mid(8, 2) + u'/' + s.mid(5, 2) + u'/' + s.left(4) + u' ' + s.mid(11, 8),
                                             QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  return dt.isValid() ? dt : QDateTime::currentDateTime();
}

QString ChaveValida(const QString& sChave)
{
  if (!ChaveAcessoValida(sChave))
    throw EDocumentoIlegivel(QStringLiteral("chave de acesso inválida [%1]").arg(sChave));
  return sChave;
}

// The row of a document known only by its access key: number, series, issuer (and model) as
// the key gives them, nothing else.
TLinhaDownload LinhaDaChave(const QString& sChave, bool bCTe)
{
  TLinhaDownload l;
  l.sChave = sChave;
  l.iNumero = InteiroOuZero(sChave.mid(25, 9));
  l.iSerie = InteiroOuZero(sChave.mid(22, 3));
  l.bCompleto = false;
  if (bCTe)
    l.vModelo = sChave.mid(20, 2);
  l.sCnpjEmitente = sChave.mid(6, 14);
  return l;
}

// The unpacked document as text, loaded into doc.
QString CarregaDocumento(const QString& sDocZip, TXMLDocument& doc)
{
  QString sXml;
  try {
    sXml = DescompactaXML(sDocZip);
  } catch (const EServicoFiscal& e) {
    throw EDocumentoIlegivel(e.Mensagem());
  }
  QString sErro;
  if (!doc.LoadFromXML(sXml, &sErro))
    throw EDocumentoIlegivel(sErro);
  return sXml;
}

QVariant Nulo(QMetaType t) { return QVariant(t); }

// One docZip of a distribution answer.
struct TItemDistribuicao
{
  QString sNSU, sSchema, sTexto;
};

// A distribution answer read through its binding (the NF-e or the CT-e unit).
struct TRetornoDistribuicao
{
  qint64 iUltNSU = 0; // 0 when not a number
  QList<TItemDistribuicao> lItens;
  bool bUltimoLote = false; // ultNSU equals maxNSU: the service holds nothing after it
};

// The reason when the answer cannot be read.
QString LeRetornoDistribuicao(const QString& sResposta, bool bCTe, TRetornoDistribuicao& ret)
{
  TXMLDocument doc;
  QString sErro;
  if (!doc.LoadFromXML(sResposta, &sErro))
    return QStringLiteral("Resposta da distribuição ilegível: %1").arg(sErro);
  auto LeLote = [&](const auto& no) {
    ret.iUltNSU = NSUOuZero(no.Get_ultNSU());
    bool bOk = false;
    const qint64 iMaxNSU = no.Get_maxNSU().trimmed().toLongLong(&bOk);
    ret.bUltimoLote = bOk && iMaxNSU == ret.iUltNSU;
    for (const auto& item : no.Get_loteDistDFeInt())
      ret.lItens.append({item.Get_NSU(), item.Get_schema(), item.Text()});
  };
  try {
    if (bCTe)
      LeLote(retDistCTeInt_v100::GetRetDistDFeInt(doc));
    else
      LeLote(retDistDFeInt_v100::GetRetDistDFeInt(doc));
  } catch (const EXMLDocError& e) {
    return QStringLiteral("Resposta da distribuição ilegível: %1").arg(e.Mensagem());
  }
  return QString();
}

} // namespace

// What one docZip item comes to: rows to write, the log of a document left out, or only its NSU.
struct TServicosFiscais::TDocumentoLote
{
  std::optional<TLinhaDownload> download;
  std::optional<TLinhaXml> xml;
  std::optional<TFalha> falha;
};

// The statements of one call, kept prepared across its transactions.
struct TServicosFiscais::TLote
{
  int iEmpresa = 0;
  int iRevenda = 0;
  bool bCTe = false;
  QString sTabelaNSU;
  // The wait is the requesting CNPJ's, in its environment, for this service.
  QString sCnpjPedido;
  int iAmbiente = 0;
  QString sCnpjFiltro;
  bool bRaiz = false;
  TComandoPreparado cmdBuscaDownload{
      QStringLiteral("select count(*) from FAT_NFE_DOWNLOAD where EMPRESA = ? and REVENDA = ? and CHAVE_NFE = ?")};
  // A row known only by its key gets the values a later delivery brings; values stored stay.
  TComandoPreparado cmdAtualizaDownload{
      QStringLiteral("update FAT_NFE_DOWNLOAD set NSU = ?, NFE_DOWNLOAD = coalesce(?, NFE_DOWNLOAD),"
                     " VAL_DOCUMENTO = coalesce(VAL_DOCUMENTO, ?), DT_EMISSAO = coalesce(DT_EMISSAO, ?),"
                     " STATUS_DOCTO = coalesce(STATUS_DOCTO, ?), IE_EMITENTE = coalesce(IE_EMITENTE, ?),"
                     " RAZAO_SOCIAL = coalesce(RAZAO_SOCIAL, ?) where EMPRESA = ? and REVENDA = ? and CHAVE_NFE = ?")};
  TComandoPreparado cmdInsereDownload{QStringLiteral(
      "insert into FAT_NFE_DOWNLOAD (EMPRESA, REVENDA, CHAVE_NFE, NRO_DOCUMENTO, SERIE_DOCUMENTO, VAL_DOCUMENTO,"
      " DT_EMISSAO, STATUS_DOCTO, COD_MODELO_NF_USOFISCAL, CNPJ_EMITENTE, IE_EMITENTE, RAZAO_SOCIAL, NSU,"
      " NFE_DOWNLOAD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
  TComandoPreparado cmdBuscaXml{QStringLiteral("select count(*) from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = ?")};
  TComandoPreparado cmdSequenciaUsada{
      QStringLiteral("select count(*) from FAT_XMLNFE_RECEBIDO where SEQUENCIA = ?")};
  TComandoPreparado cmdMaiorSequencia{QStringLiteral("select max(SEQUENCIA) from FAT_XMLNFE_RECEBIDO")};
  TComandoPreparado cmdInsereXml{QStringLiteral(
      "insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
      " DTA_EMISSAO, CNPJ_DESTINATARIO, VAL_NOTA, CONHECIMENTO_FRETE, XML_NOTA)"
      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
  TComandoPreparado cmdBuscaFalha{QStringLiteral("select count(*) from FAT_NFE_DOWNLOAD_FALHA where EMPRESA = ?"
                                                 " and REVENDA = ? and TABELA = ? and NSU = ?")};
  TComandoPreparado cmdAtualizaFalha{
      QStringLiteral("update FAT_NFE_DOWNLOAD_FALHA set SCHEMA_DOC = ?, CHAVE_NFE = ?, MOTIVO = ?, DTA_REGISTRO = ?,"
                     " NSU_RESOLUCAO = null, DTA_RESOLUCAO = null"
                     " where EMPRESA = ? and REVENDA = ? and TABELA = ? and NSU = ?")};
  // A whole document resolves every failure of its key; a summary only those of summaries.
  TComandoPreparado cmdResolveFalha{
      QStringLiteral("update FAT_NFE_DOWNLOAD_FALHA set NSU_RESOLUCAO = ?, DTA_RESOLUCAO = ?"
                     " where EMPRESA = ? and REVENDA = ? and TABELA = ? and CHAVE_NFE = ? and NSU_RESOLUCAO is null"
                     " and (? = 1 or SCHEMA_DOC like 'resNFe%')")};
  TComandoPreparado cmdInsereFalha{
      QStringLiteral("insert into FAT_NFE_DOWNLOAD_FALHA (SCHEMA_DOC, CHAVE_NFE, MOTIVO, DTA_REGISTRO, EMPRESA,"
                     " REVENDA, TABELA, NSU) values (?, ?, ?, ?, ?, ?, ?, ?)")};
  TComandoPreparado cmdAvancaNSU{
      QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = ? where EMPRESA = ? and REVENDA = ?"
                     " and NUMERADOR = ? and TABELA = ? and coalesce(PROXIMO_NUMERO, 0) < ?")};
  TComandoPreparado cmdBuscaEspera{
      QStringLiteral("select STATUS_RESPOSTA, DTA_RESPOSTA_UTC from FAT_NFE_DOWNLOAD_ESPERA"
                     " where CNPJ = ? and AMBIENTE = ? and TABELA = ?")};
  TComandoPreparado cmdAtualizaEspera{
      QStringLiteral("update FAT_NFE_DOWNLOAD_ESPERA set STATUS_RESPOSTA = ?, DTA_RESPOSTA_UTC = ?"
                     " where CNPJ = ? and AMBIENTE = ? and TABELA = ?")};
  TComandoPreparado cmdInsereEspera{
      QStringLiteral("insert into FAT_NFE_DOWNLOAD_ESPERA (STATUS_RESPOSTA, DTA_RESPOSTA_UTC, CNPJ, AMBIENTE,"
                     " TABELA) values (?, ?, ?, ?, ?)")};
};

TServicosFiscais::TServicosFiscais(TAplicacao& apl, TdmConexao& con, TdmGeralServer& geral,
                                   std::shared_ptr<ITrovDmsNfeCon> pBiblioteca)
    : aplPv(apl), conPv(con), geralPv(geral), pPvBiblioteca(std::move(pBiblioteca))
{
  const TAjustesFiscais ajustes = TAjustesFiscais::DaConfiguracao();
  sPbRaizCnpjTeste = ajustes.sRaizCnpjTeste;
  sPbGuidPOSPadrao = ajustes.sGuidPOSPadrao;
  sPbDominioAmbienteNacional = ajustes.sDominioAmbienteNacional;
}

bool TServicosFiscais::DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem,
                                       QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
  return Distribui(TDocumentos::NFe, pEmpresa, pRevenda, pNSU, cbPfMensagem, pStatus, pMotivo, pCNPJ);
}

bool TServicosFiscais::DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem,
                                       QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
  return Distribui(TDocumentos::CTe, pEmpresa, pRevenda, pNSU, cbPfMensagem, pStatus, pMotivo, pCNPJ);
}

qint64 TServicosFiscais::LeUltimoNSU(int pEmpresa, int pRevenda, const QString& sTabela)
{
  const QVariantMap lChave{{QStringLiteral("EMPRESA"), pEmpresa},
                           {QStringLiteral("REVENDA"), pRevenda},
                           {QStringLiteral("NUMERADOR"), NUMERADOR_NSU},
                           {QStringLiteral("TABELA"), sTabela}};
  const TResultadoConsulta r =
      conPv.Consulta(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = :EMPRESA"
                                    " and REVENDA = :REVENDA and NUMERADOR = :NUMERADOR and TABELA = :TABELA"),
                     lChave);
  if (!r.Vazio())
    return r.Valor(0, 0).toLongLong();
  TComandoPreparado cmd(QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA,"
                                       " PROXIMO_NUMERO) values (?, ?, ?, ?, 0)"));
  cmd.Executa(*conPv.SQLConnection(), {pEmpresa, pRevenda, NUMERADOR_NSU, sTabela});
  cmd.Libera();
  return 0;
}

bool TServicosFiscais::Distribui(TDocumentos tipo, int pEmpresa, int pRevenda, qint64 pNSU,
                                 TDBXCallback* cbPfMensagem, QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
  try {
    ExigeObjetos(conPv, TRecursoBanco::DownloadDFe);
  } catch (const EDatabaseError& e) {
    pStatus.clear();
    pMotivo = e.Mensagem();
    return false;
  }
  const bool bCTe = tipo == TDocumentos::CTe;
  TLote lote;
  lote.iEmpresa = pEmpresa;
  lote.iRevenda = pRevenda;
  lote.bCTe = bCTe;
  lote.sTabelaNSU = bCTe ? QStringLiteral("FAT_CTE_DOWNLOAD") : QStringLiteral("FAT_NFE_DOWNLOAD");
  lote.sCnpjPedido = aplPv.CNPJ();
  lote.iAmbiente = aplPv.NfeAmbiente();
  const QString sEspera = MensagemEspera(lote);
  if (!sEspera.isEmpty()) {
    pStatus.clear();
    pMotivo = sEspera;
    return false;
  }
  lote.sCnpjFiltro = pCNPJ.isEmpty() ? aplPv.CNPJ() : pCNPJ;
  lote.bRaiz = conPv
                   .Consulta(QStringLiteral("select DOWNLOAD_RAIZ_CNPJ from GER_REVENDA"
                                            " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                             {{QStringLiteral("EMPRESA"), pEmpresa}, {QStringLiteral("REVENDA"), pRevenda}})
                   .Texto(0, QStringLiteral("DOWNLOAD_RAIZ_CNPJ")) == u"S";
  qint64 iNSU = LeUltimoNSU(pEmpresa, pRevenda, lote.sTabelaNSU);
  if (pNSU != 0)
    iNSU = pNSU;

  std::unique_ptr<TNfeObjeto> pObjeto;
  std::function<bool()> fExecuta;
  if (bCTe) {
    auto p = std::make_unique<TDistribuicaoCTe>(pPvBiblioteca);
    p->SetultNSU(iNSU);
    p->SeturlDistribuicaoCTe(aplPv.WsNfeDistribuicaoCTe());
    fExecuta = [o = p.get()] { return o->Executa(); };
    pObjeto = std::move(p);
  } else {
    auto p = std::make_unique<TDistribuicaoDFe>(pPvBiblioteca);
    p->SetultNSU(iNSU);
    p->SeturlDistribuicaoDFe(aplPv.WsNfeDistribuicaoDFe());
    fExecuta = [o = p.get()] { return o->Executa(); };
    pObjeto = std::move(p);
  }
  pObjeto->SetVersao(QStringLiteral("1.00"));
  pObjeto->SetCnpj(aplPv.CNPJ());
  pObjeto->SetAmbiente(aplPv.NfeAmbiente());
  pObjeto->SetCodigoUF(aplPv.NfeCodigoUf());
  pObjeto->SetUrlWebService(aplPv.WsIntegracaoNfe());
  pObjeto->SetSerialCertificado(aplPv.NfeCertificado());
  pObjeto->SetPathCertificado(aplPv.PathCertificado());
  pObjeto->SetPasswordCertificado(aplPv.PasswordCertificado());
  pObjeto->SetTipoServico(aplPv.NfeTipoUtilizacao());
  const bool bExecutou = fExecuta();
  const QDateTime dtResposta = AgoraUtc();
  pStatus = pObjeto->Status();
  pMotivo = pObjeto->Motivo();
  if (!bExecutou)
    return false;
  if (PedeEspera(pStatus)) {
    // An answer whose ultNSU cannot be read still asks for the wait.
    TRetornoDistribuicao ret;
    LeRetornoDistribuicao(pObjeto->XmlRetorno(), bCTe, ret);
    const QString sFalha = GravaEspera(lote, pStatus, ret.iUltNSU, dtResposta);
    if (!sFalha.isEmpty())
      pMotivo += u'\n' + sFalha;
    return sFalha.isEmpty() && !StatusDeRecusa(pStatus);
  }
  if (pStatus != u"138")
    return !StatusDeRecusa(pStatus);
  TResultadoLote r = ProcessaLote(pObjeto->XmlRetorno(), lote);
  // The last batch, stored whole, asks for the same wait as "nothing more"; the NSU is the one its
  // documents reached.
  if (r.bUltimoLote) {
    const QString sFalha = GravaEspera(lote, pStatus, 0, dtResposta);
    if (!sFalha.isEmpty())
      r.lFalhas << sFalha;
  }
  // The user hears once of what this batch left out; the next calls go on after it.
  QStringList lAviso;
  if (!r.lRegistrados.isEmpty())
    lAviso << QStringLiteral("Documentos da distribuição não gravados, registrados em FAT_NFE_DOWNLOAD_FALHA para "
                             "nova consulta:")
           << r.lRegistrados;
  for (const QString& sFalha : r.lFalhas)
    if (!r.lRegistrados.contains(sFalha))
      lAviso << sFalha;
  if (cbPfMensagem && !lAviso.isEmpty())
    cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtWarning") + SeparadorMensagem.toString() + lAviso.join(u'\n')));
  if (r.lFalhas.isEmpty())
    return true;
  pMotivo = r.lFalhas.join(u'\n');
  return false;
}

int TServicosFiscais::SequenciaLivre(TLote& lote)
{
  TSQLConnection& con = *conPv.SQLConnection();
  const QString sTabela = QStringLiteral("FAT_XMLNFE_RECEBIDO");
  const QString sCampo = QStringLiteral("SEQUENCIA");
  const int iNumero = geralPv.BuscaProximoNumeroTran(&con, 1, 1, sTabela, sCampo, 1);
  QSqlQuery& q = lote.cmdSequenciaUsada.Executa(con, {iNumero});
  if (!(q.next() && q.value(0).toInt() > 0))
    return iNumero;
  // Numbers written by other means: the counter moves past the highest of them, whose next
  // number is taken (the last of the block drawn).
  QSqlQuery& qMaior = lote.cmdMaiorSequencia.Executa(con, {});
  const qint64 iMaior = qMaior.next() ? qMaior.value(0).toLongLong() : iNumero;
  if (iMaior >= std::numeric_limits<int>::max())
    throw EDatabaseError(QStringLiteral("Numerador [%1/%2] passou do maior número permitido.").arg(sTabela, sCampo));
  const int iSalto = int(iMaior - iNumero + 1);
  return geralPv.BuscaProximoNumeroTran(&con, 1, 1, sTabela, sCampo, iSalto) + iSalto - 1;
}

void TServicosFiscais::GravaJunto(const std::function<void(TSQLConnection&)>& fGrava)
{
  TSQLConnection& con = *conPv.SQLConnection();
  const bool bMinha = !conPv.EmTransacao();
  const TDialetoBanco& dialeto = TDialetoBanco::DoTipo(aplPv.BancoDados());
  const QString sSavepoint = QStringLiteral("DOCUMENTO_DFE");
  if (bMinha) {
    if (!conPv.IniciaTransacao())
      throw EDatabaseError(conPv.GetMensagemErro());
  } else {
    con.ExecuteDirect(dialeto.AbreSavepoint(sSavepoint));
  }
  try {
    fGrava(con);
    if (bMinha && !conPv.ComitaTransacao())
      throw EDatabaseError(conPv.GetMensagemErro());
  } catch (...) {
    if (bMinha) {
      conPv.RollbackTransacao();
    } else {
      // Failing to go back leaves the caller's transaction as it is; the rows' own error is
      // the one told.
      try {
        con.ExecuteDirect(dialeto.DesfazSavepoint(sSavepoint));
      } catch (const EDatabaseError&) {
      }
    }
    throw;
  }
}

QString TServicosFiscais::MensagemEspera(TLote& lote)
{
  TSQLConnection& con = *conPv.SQLConnection();
  QSqlQuery& q = lote.cmdBuscaEspera.Executa(con, {lote.sCnpjPedido, lote.iAmbiente, lote.sTabelaNSU});
  QString sStatus;
  QDateTime dtResposta;
  if (q.next()) {
    sStatus = q.value(0).toString();
    // The column holds the UTC clock's reading, whatever the zone the driver gives it.
    const QDateTime dtColuna = q.value(1).toDateTime();
    dtResposta = QDateTime(dtColuna.date(), dtColuna.time(), Qt::UTC);
  }
  lote.cmdBuscaEspera.Libera();
  const QDateTime dtProxima = dtResposta.addSecs(SEGUNDOS_ESPERA);
  if (!dtResposta.isValid() || AgoraUtc() >= dtProxima)
    return QString();
  const QString sFormato = QStringLiteral("dd/MM/yyyy HH:mm");
  return QStringLiteral("Consulta à distribuição de %1 adiada: a SEFAZ respondeu %2 em %3 e só aceita nova consulta "
                        "depois de 1 hora (rejeição 656, Consumo Indevido). Próxima consulta a partir de %4.")
      .arg(lote.bCTe ? QStringLiteral("CT-e") : QStringLiteral("NF-e"), sStatus,
           dtResposta.toLocalTime().toString(sFormato), dtProxima.toLocalTime().toString(sFormato));
}

QString TServicosFiscais::GravaEspera(TLote& lote, const QString& sStatus, qint64 iNSU, const QDateTime& dtResposta)
{
  try {
    GravaJunto([&](TSQLConnection& con) {
      if (iNSU > 0)
        lote.cmdAvancaNSU.Executa(con, {iNSU, lote.iEmpresa, lote.iRevenda, NUMERADOR_NSU, lote.sTabelaNSU, iNSU});
      const std::vector<QVariant> vValores{sStatus, dtResposta, lote.sCnpjPedido, lote.iAmbiente, lote.sTabelaNSU};
      lote.cmdAtualizaEspera.Executa(con, vValores);
      if (lote.cmdAtualizaEspera.LinhasAfetadas() < 1)
        lote.cmdInsereEspera.Executa(con, vValores);
    });
  } catch (const std::exception& e) {
    const QString sNaoGravado =
        iNSU > 0 ? QStringLiteral("NSU %1 e hora da resposta não gravados").arg(iNSU, 15, 10, QChar(u'0'))
                 : QStringLiteral("Hora da resposta não gravada");
    return sNaoGravado + QStringLiteral(": ") + QString::fromStdString(e.what());
  }
  return QString();
}

void TServicosFiscais::GravaDocumento(TLote& lote, const TDocumentoLote& d, qint64 iNSUItem)
{
  // The document's rows stand or fall together: in a transaction of their own or, inside the
  // caller's, under a savepoint that a failure goes back to.
  GravaJunto([&](TSQLConnection& con) {
    if (d.download) {
      const TLinhaDownload& l = *d.download;
      const QVariant vCompleto = l.bCompleto ? QVariant(QStringLiteral("S")) : Nulo(QMetaType::fromType<QString>());
      // A row known only by its key has no value, date or issuer's data of its own.
      const bool bSoChave = !l.dValor;
      auto Texto = [bSoChave](const QString& s) {
        return bSoChave ? Nulo(QMetaType::fromType<QString>()) : QVariant(s);
      };
      const QVariant vValor = l.dValor ? QVariant(*l.dValor) : Nulo(QMetaType::fromType<double>());
      const QVariant vEmissao = l.dtEmissao.isValid() ? QVariant(l.dtEmissao) : Nulo(QMetaType::fromType<QDateTime>());
      QSqlQuery& q = lote.cmdBuscaDownload.Executa(con, {lote.iEmpresa, lote.iRevenda, l.sChave});
      const bool bExiste = q.next() && q.value(0).toInt() > 0;
      if (bExiste) {
        lote.cmdAtualizaDownload.Executa(con,
                                         {iNSUItem, vCompleto, vValor, vEmissao, Texto(l.sStatus), Texto(l.sIEEmitente),
                                          Texto(l.sRazaoSocial), lote.iEmpresa, lote.iRevenda, l.sChave});
      } else {
        lote.cmdInsereDownload.Executa(
            con, {lote.iEmpresa, lote.iRevenda, l.sChave, l.iNumero, l.iSerie, vValor, vEmissao, Texto(l.sStatus),
                  l.vModelo.isValid() ? l.vModelo : Nulo(QMetaType::fromType<QString>()), l.sCnpjEmitente,
                  Texto(l.sIEEmitente), Texto(l.sRazaoSocial), iNSUItem, vCompleto});
      }
      if (!d.falha)
        lote.cmdResolveFalha.Executa(con, {iNSUItem, conPv.DataHora(false, true), lote.iEmpresa, lote.iRevenda,
                                           lote.sTabelaNSU, l.sChave, l.bCompleto ? 1 : 0});
    }
    if (d.xml) {
      const TLinhaXml& x = *d.xml;
      QSqlQuery& q = lote.cmdBuscaXml.Executa(con, {d.download->sChave});
      if (!(q.next() && q.value(0).toInt() > 0)) {
        auto Ou = [](const QVariant& v, QMetaType t) { return v.isValid() ? v : Nulo(t); };
        lote.cmdInsereXml.Executa(
            con, {SequenciaLivre(lote), d.download->sChave,
                  Ou(CnpjNumerico(x.sCnpjEmissor), QMetaType::fromType<qint64>()),
                  Ou(x.vNumero, QMetaType::fromType<int>()), Ou(x.vSerie, QMetaType::fromType<int>()),
                  x.dEmissao.isValid() ? QVariant(x.dEmissao) : Nulo(QMetaType::fromType<QDate>()),
                  Ou(CnpjNumerico(x.sCnpjDestinatario), QMetaType::fromType<qint64>()), x.dValor,
                  x.bConhecimento ? QStringLiteral("S") : QStringLiteral("N"), x.sXml});
      }
    }
    if (d.falha) {
      const TFalha& f = *d.falha;
      const std::vector<QVariant> vChave{lote.iEmpresa, lote.iRevenda, lote.sTabelaNSU, iNSUItem};
      std::vector<QVariant> vValores{f.sSchema.left(60),
                                     f.sChave.isEmpty() ? Nulo(QMetaType::fromType<QString>()) : QVariant(f.sChave),
                                     f.sMotivo.left(1000), conPv.DataHora(false, true)};
      vValores.insert(vValores.end(), vChave.begin(), vChave.end());
      QSqlQuery& q = lote.cmdBuscaFalha.Executa(con, vChave);
      if (q.next() && q.value(0).toInt() > 0)
        lote.cmdAtualizaFalha.Executa(con, vValores);
      else
        lote.cmdInsereFalha.Executa(con, vValores);
    }
    lote.cmdAvancaNSU.Executa(con, {iNSUItem, lote.iEmpresa, lote.iRevenda, NUMERADOR_NSU, lote.sTabelaNSU, iNSUItem});
  });
}

TServicosFiscais::TDocumentoLote TServicosFiscais::LeDocumento(const TLote& lote, const QString& sSchema,
                                                              const QString& sTexto, QString& sChave)
{
  TDocumentoLote d;
  if (!lote.bCTe && sSchema.contains(QLatin1String("procNFe_"))) {
    TXMLDocument doc;
    const QString sXml = CarregaDocumento(sTexto, doc);
    const auto proc = procNFe_v310::GetNfeProc(doc);
    const auto inf = proc.Get_NFe().Get_infNFe();
    const bool bRecebedor = !aplPv.DownloadDocCnpjRevenda() || inf.Get_dest().Get_CNPJ() == aplPv.CNPJ();
    const bool bRaizPropria = lote.sCnpjFiltro.left(8) == inf.Get_emit().Get_CNPJ().left(8) && !lote.bRaiz;
    if (!bRecebedor || bRaizPropria)
      return d;
    sChave = ChaveValida(proc.Get_protNFe().Get_infProt().Get_chNFe());
    TDadosNotaRecebida nota;
    QString sErroNota;
    if (!LeNotaRecebida(sXml, nota, sErroNota))
      throw EDocumentoIlegivel(sErroNota);
    TLinhaDownload l;
    l.sChave = sChave;
    l.iNumero = InteiroOuZero(sChave.mid(25, 9));
    l.iSerie = InteiroOuZero(sChave.mid(22, 3));
    l.dValor = nota.dValor;
    l.dtEmissao = nota.dtEmissao;
    l.sStatus = QStringLiteral("1");
    l.sCnpjEmitente = nota.sCnpjEmitente;
    l.sIEEmitente = nota.sIEEmitente;
    l.sRazaoSocial = nota.sNomeEmitente;
    TLinhaXml x;
    x.sCnpjEmissor = nota.sCnpjEmitente;
    x.vNumero = nota.iNumero;
    x.vSerie = nota.iSerie;
    x.dEmissao = nota.dtEmissao.date();
    x.sCnpjDestinatario = aplPv.CNPJ();
    x.dValor = nota.dValor;
    x.sXml = sXml;
    d.download = l;
    d.xml = x;
  } else if (!lote.bCTe && sSchema.contains(QLatin1String("resNFe_"))) {
    TXMLDocument doc;
    CarregaDocumento(sTexto, doc);
    const auto res = resNFe_v100::GetResNFe(doc);
    const QString sEmitente = res.Get_CNPJ() + res.Get_CPF();
    if (lote.sCnpjFiltro.left(8) == sEmitente.left(8) && !lote.bRaiz)
      return d;
    sChave = ChaveValida(res.Get_chNFe());
    TLinhaDownload l;
    l.sChave = sChave;
    l.iNumero = InteiroOuZero(sChave.mid(25, 9));
    l.iSerie = InteiroOuZero(sChave.mid(22, 3));
    l.dValor = Valor1302(res.FindChild("vNF"), "vNF");
    l.dtEmissao = DataHoraEmissao(res.Get_dhEmi());
    l.sStatus = res.Get_cSitNFe();
    l.bCompleto = false;
    l.sCnpjEmitente = sEmitente;
    l.sIEEmitente = res.Get_IE();
    l.sRazaoSocial = res.Get_xNome();
    d.download = l;
  } else if (lote.bCTe && sSchema.contains(QLatin1String("procCTe_"))) {
    TXMLDocument doc;
    const QString sXml = CarregaDocumento(sTexto, doc);
    const auto inf = procCTe_v300::GetCteProc(doc).Get_CTe().Get_infCte();
    const auto ide = inf.Get_ide();
    QString sTomador = ide.Get_toma4().Get_CNPJ();
    if (sTomador.isEmpty()) {
      const QString sPapel = ide.Get_toma3().Get_toma();
      if (sPapel == u"0")
        sTomador = inf.Get_rem().Get_CNPJ();
      else if (sPapel == u"1")
        sTomador = inf.Get_exped().Get_CNPJ();
      else if (sPapel == u"2")
        sTomador = inf.Get_receb().Get_CNPJ();
      else if (sPapel == u"3")
        sTomador = inf.Get_dest().Get_CNPJ();
    }
    const bool bRecebedor = !aplPv.DownloadDocCnpjRevenda() || sTomador == aplPv.CNPJ();
    const bool bTomador =
        sTomador == lote.sCnpjFiltro || (lote.bRaiz && sTomador.left(8) == lote.sCnpjFiltro.left(8));
    if (!bRecebedor || !bTomador)
      return d;
    sChave = ChaveValida(inf.Get_Id().remove(QStringLiteral("CTe")));
    const double dValor = Valor1302(inf.Get_vPrest().FindChild("vTPrest"), "vTPrest");
    const auto emitente = inf.Get_emit();
    TLinhaDownload l;
    l.sChave = sChave;
    l.iNumero = InteiroOuZero(ide.Get_nCT());
    l.iSerie = InteiroOuZero(ide.Get_serie());
    l.dValor = dValor;
    l.dtEmissao = DataHoraEmissao(ide.Get_dhEmi());
    l.sStatus = QStringLiteral("1");
    l.vModelo = ide.Get_mod();
    l.sCnpjEmitente = emitente.Get_CNPJ();
    l.sIEEmitente = emitente.Get_IE();
    l.sRazaoSocial = emitente.Get_xNome();
    TLinhaXml x;
    x.sCnpjEmissor = l.sCnpjEmitente;
    x.vNumero = InteiroOuNulo(ide.Get_nCT());
    x.vSerie = InteiroOuNulo(ide.Get_serie());
    x.dEmissao = QDate::fromString(ide.Get_dhEmi().left(10), Qt::ISODate);
    x.sCnpjDestinatario = sTomador;
    x.dValor = dValor;
    x.sXml = sXml;
    x.bConhecimento = true;
    d.download = l;
    d.xml = x;
  }
  return d;
}

TServicosFiscais::TResultadoLote TServicosFiscais::ProcessaLote(const QString& sResposta, TLote& lote)
{
  TResultadoLote r;
  TRetornoDistribuicao ret;
  const QString sErro = LeRetornoDistribuicao(sResposta, lote.bCTe, ret);
  if (!sErro.isEmpty()) {
    r.lFalhas << sErro;
    return r;
  }
  const qint64 iUltNSU = ret.iUltNSU;
  const QList<TItemDistribuicao>& lItens = ret.lItens;

  // Only a last batch stored whole (its documents or their logs) asks for the hour's wait: one
  // that stopped part-way is asked again from the NSU stored.
  if (lItens.isEmpty()) {
    try {
      GravaDocumento(lote, TDocumentoLote{}, iUltNSU);
      r.bUltimoLote = ret.bUltimoLote;
    } catch (const std::exception& e) {
      r.lFalhas << QStringLiteral("NSU %1 não gravado: %2")
                       .arg(iUltNSU, 15, 10, QChar(u'0'))
                       .arg(QString::fromStdString(e.what()));
    }
    return r;
  }
  for (const auto& [sNSU, sSchema, sTexto] : lItens) {
    const qint64 iNSUItem = NSUOuZero(sNSU);
    const QString sItem = QStringLiteral("NSU %1 (%2)").arg(sNSU, sSchema);
    // A document that cannot be read (unpacking, XML, an element of another kind, a value the
    // layout does not allow) is logged with what can be stored of it (the row of its key), and
    // the batch goes on past it.
    QString sChave;
    TDocumentoLote d;
    try {
      d = LeDocumento(lote, sSchema, sTexto, sChave);
    } catch (const std::exception& e) {
      d = DocumentoFalho(lote, sSchema, sChave, QString::fromStdString(e.what()));
    }
    try {
      GravaDocumento(lote, d, iNSUItem);
      if (d.falha)
        r.lRegistrados << sItem + QStringLiteral(": ") + d.falha->sMotivo;
      continue;
    } catch (const std::exception& e) {
      r.lFalhas << sItem + QStringLiteral(" não gravado: ") + QString::fromStdString(e.what());
    }
    // A document the database refused is logged the same way; when even that fails, the batch
    // stops before it.
    try {
      GravaDocumento(lote, DocumentoFalho(lote, sSchema, sChave, r.lFalhas.last()), iNSUItem);
      r.lRegistrados << r.lFalhas.last();
    } catch (const std::exception& e) {
      r.lFalhas << QStringLiteral("Distribuição interrompida no NSU %1: %2").arg(sNSU, QString::fromStdString(e.what()));
      return r;
    }
  }
  r.bUltimoLote = ret.bUltimoLote;
  return r;
}

TServicosFiscais::TDocumentoLote TServicosFiscais::DocumentoFalho(const TLote& lote, const QString& sSchema,
                                                                 const QString& sChave, const QString& sMotivo)
{
  TDocumentoLote d;
  if (!sChave.isEmpty())
    d.download = LinhaDaChave(sChave, lote.bCTe);
  d.falha = TFalha{sSchema, sChave, sMotivo};
  return d;
}
