// Download of the NF-e and CT-e documents addressed to the dealership (see ServicosFiscais.h).

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "app/MensagemCallback.h"
#include "db/ComandoPreparado.h"
#include "db/Conexao.h"
#include "db/TiposDataSet.h"
#include "fiscal/cte300/procCTe_v300.h"
#include "fiscal/distribuicao/resNFe_v100.h"
#include "fiscal/distribuicao/retDistCTeInt_v100.h"
#include "fiscal/distribuicao/retDistDFeInt_v100.h"
#include "fiscal/nfe310/procNFe_v310.h"
#include "fiscal/services/NfeDMSServer.h"
#include "modules/fiscal/LeituraNota.h"
#include "modules/geral/GeralServer.h"

#include <QJsonValue>

#include <optional>

namespace {

const QString NUMERADOR_NSU = QStringLiteral("ULTIMO_NSU");

// A document the batch cannot go past.
class EDocumentoIlegivel : public std::runtime_error
{
public:
  explicit EDocumentoIlegivel(const QString& sMotivo) : std::runtime_error(sMotivo.toStdString()) {}
};

// The row of FAT_NFE_DOWNLOAD of a document.
struct TLinhaDownload
{
  QString sChave;
  int iNumero = 0;
  int iSerie = 0;
  double dValor = 0;
  QDateTime dtEmissao;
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

// What one docZip item comes to: rows to write, or only its NSU.
struct TDocumento
{
  std::optional<TLinhaDownload> download;
  std::optional<TLinhaXml> xml;
};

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

// A CNPJ (or CPF) for the numeric columns: its digits; null when there are none.
QVariant CnpjNumerico(const QString& s)
{
  QString sDigitos;
  for (QChar c : s)
    if (c.isDigit() && c.unicode() < 128)
      sDigitos += c;
  return sDigitos.isEmpty() ? QVariant() : QVariant(sDigitos.toLongLong());
}

// Amount with "." as the decimal point and "," between thousands; 0 when it is not a number.
double StrToFloatPonto(const QString& s)
{
  QString t = s;
  t.remove(u',');
  bool bOk = false;
  const double d = t.trimmed().toDouble(&bOk);
  return bOk ? d : 0;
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
  bool bDigitos = sChave.size() == 44;
  for (QChar c : sChave)
    bDigitos = bDigitos && c.isDigit() && c.unicode() < 128;
  if (!bDigitos)
    throw EDocumentoIlegivel(QStringLiteral("chave de acesso inválida [%1]").arg(sChave));
  return sChave;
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

// Runs f on a binding; an element of another kind makes the document unreadable.
template <class F>
auto Liga(F f)
{
  try {
    return f();
  } catch (const EXMLDocError& e) {
    throw EDocumentoIlegivel(e.Mensagem());
  }
}

} // namespace

// The statements of one call, kept prepared across its transactions.
struct TServicosFiscais::TLote
{
  int iEmpresa = 0;
  int iRevenda = 0;
  QString sTabelaNSU;
  QString sCnpjFiltro;
  bool bRaiz = false;
  TComandoPreparado cmdBuscaDownload{
      QStringLiteral("select count(*) from FAT_NFE_DOWNLOAD where EMPRESA = ? and REVENDA = ? and CHAVE_NFE = ?")};
  TComandoPreparado cmdAtualizaDownload{
      QStringLiteral("update FAT_NFE_DOWNLOAD set NSU = ?, NFE_DOWNLOAD = coalesce(?, NFE_DOWNLOAD)"
                     " where EMPRESA = ? and REVENDA = ? and CHAVE_NFE = ?")};
  TComandoPreparado cmdInsereDownload{QStringLiteral(
      "insert into FAT_NFE_DOWNLOAD (EMPRESA, REVENDA, CHAVE_NFE, NRO_DOCUMENTO, SERIE_DOCUMENTO, VAL_DOCUMENTO,"
      " DT_EMISSAO, STATUS_DOCTO, COD_MODELO_NF_USOFISCAL, CNPJ_EMITENTE, IE_EMITENTE, RAZAO_SOCIAL, NSU,"
      " NFE_DOWNLOAD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
  TComandoPreparado cmdBuscaXml{QStringLiteral("select count(*) from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = ?")};
  TComandoPreparado cmdInsereXml{QStringLiteral(
      "insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
      " DTA_EMISSAO, CNPJ_DESTINATARIO, VAL_NOTA, CONHECIMENTO_FRETE, XML_NOTA)"
      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
  TComandoPreparado cmdAvancaNSU{
      QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = ? where EMPRESA = ? and REVENDA = ?"
                     " and NUMERADOR = ? and TABELA = ? and coalesce(PROXIMO_NUMERO, 0) < ?")};
};

TServicosFiscais::TServicosFiscais(TAplicacao& apl, TdmConexao& con, TdmGeralServer& geral,
                                   std::shared_ptr<ITrovDmsNfeCon> pBiblioteca)
    : aplPv(apl), conPv(con), geralPv(geral), pPvBiblioteca(std::move(pBiblioteca))
{}

bool TServicosFiscais::DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, TDBXCallback* cbPfMensagem,
                                       QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
  const bool bOk = Distribui(TDocumentos::NFe, pEmpresa, pRevenda, pNSU, pStatus, pMotivo, pCNPJ);
  if (!bOk && cbPfMensagem && pStatus == u"138")
    cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtWarning") + SeparadorMensagem.toString() + pMotivo));
  return bOk;
}

bool TServicosFiscais::DistribuicaoCTe(int pEmpresa, int pRevenda, int pNSU, TDBXCallback* cbPfMensagem,
                                       QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
  const bool bOk = Distribui(TDocumentos::CTe, pEmpresa, pRevenda, pNSU, pStatus, pMotivo, pCNPJ);
  if (!bOk && cbPfMensagem && pStatus == u"138")
    cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtWarning") + SeparadorMensagem.toString() + pMotivo));
  return bOk;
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

bool TServicosFiscais::Distribui(TDocumentos tipo, int pEmpresa, int pRevenda, int pNSU, QString& pStatus,
                                 QString& pMotivo, const QString& pCNPJ)
{
  const bool bCTe = tipo == TDocumentos::CTe;
  TLote lote;
  lote.iEmpresa = pEmpresa;
  lote.iRevenda = pRevenda;
  lote.sTabelaNSU = bCTe ? QStringLiteral("FAT_CTE_DOWNLOAD") : QStringLiteral("FAT_NFE_DOWNLOAD");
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
    p->SetultNSU(int(iNSU));
    p->SeturlDistribuicaoCTe(aplPv.WsNfeDistribuicaoCTe());
    fExecuta = [o = p.get()] { return o->Executa(); };
    pObjeto = std::move(p);
  } else {
    auto p = std::make_unique<TDistribuicaoDFe>(pPvBiblioteca);
    p->SetultNSU(int(iNSU));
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
  pStatus = pObjeto->Status();
  pMotivo = pObjeto->Motivo();
  if (!bExecutou)
    return false;
  if (pStatus != u"138")
    return true;
  const QString sParada = ProcessaLote(tipo, pObjeto->XmlRetorno(), lote);
  if (sParada.isEmpty())
    return true;
  pMotivo = sParada;
  return false;
}

QString TServicosFiscais::ProcessaLote(TDocumentos tipo, const QString& sResposta, TLote& lote)
{
  TSQLConnection& con = *conPv.SQLConnection();
  const bool bCTe = tipo == TDocumentos::CTe;

  // Writes the rows of a document (if any) and the NSU it reaches, together.
  auto Grava = [&](const TDocumento& d, qint64 iNSUItem) {
    const bool bMinha = !conPv.EmTransacao();
    if (bMinha && !conPv.IniciaTransacao())
      throw EDatabaseError(conPv.GetMensagemErro());
    try {
      if (d.download) {
        const TLinhaDownload& l = *d.download;
        const QVariant vCompleto =
            l.bCompleto ? QVariant(QStringLiteral("S")) : QVariant(QMetaType::fromType<QString>());
        QSqlQuery& q = lote.cmdBuscaDownload.Executa(con, {lote.iEmpresa, lote.iRevenda, l.sChave});
        const bool bExiste = q.next() && q.value(0).toInt() > 0;
        if (bExiste)
          lote.cmdAtualizaDownload.Executa(con, {iNSUItem, vCompleto, lote.iEmpresa, lote.iRevenda, l.sChave});
        else
          lote.cmdInsereDownload.Executa(
              con, {lote.iEmpresa, lote.iRevenda, l.sChave, l.iNumero, l.iSerie, l.dValor,
                    l.dtEmissao.isValid() ? QVariant(l.dtEmissao) : QVariant(QMetaType::fromType<QDateTime>()),
                    l.sStatus, l.vModelo.isValid() ? l.vModelo : QVariant(QMetaType::fromType<QString>()),
                    l.sCnpjEmitente, l.sIEEmitente, l.sRazaoSocial, iNSUItem, vCompleto});
      }
      if (d.xml) {
        const TLinhaXml& x = *d.xml;
        QSqlQuery& q = lote.cmdBuscaXml.Executa(con, {d.download->sChave});
        if (!(q.next() && q.value(0).toInt() > 0)) {
          const int iSequencia = geralPv.BuscaProximoNumeroTran(&con, 1, 1, QStringLiteral("FAT_XMLNFE_RECEBIDO"),
                                                                QStringLiteral("SEQUENCIA"), 1);
          auto Nulo = [](const QVariant& v, QMetaType t) { return v.isValid() ? v : QVariant(t); };
          lote.cmdInsereXml.Executa(
              con, {iSequencia, d.download->sChave, Nulo(CnpjNumerico(x.sCnpjEmissor), QMetaType::fromType<qint64>()),
                    Nulo(x.vNumero, QMetaType::fromType<int>()), Nulo(x.vSerie, QMetaType::fromType<int>()),
                    x.dEmissao.isValid() ? QVariant(x.dEmissao) : QVariant(QMetaType::fromType<QDate>()),
                    Nulo(CnpjNumerico(x.sCnpjDestinatario), QMetaType::fromType<qint64>()), x.dValor,
                    x.bConhecimento ? QStringLiteral("S") : QStringLiteral("N"), x.sXml});
        }
      }
      lote.cmdAvancaNSU.Executa(con,
                                {iNSUItem, lote.iEmpresa, lote.iRevenda, NUMERADOR_NSU, lote.sTabelaNSU, iNSUItem});
      if (bMinha && !conPv.ComitaTransacao())
        throw EDatabaseError(conPv.GetMensagemErro());
    } catch (...) {
      if (bMinha)
        conPv.RollbackTransacao();
      throw;
    }
  };

  TXMLDocument docResposta;
  QString sErro;
  if (!docResposta.LoadFromXML(sResposta, &sErro))
    return QStringLiteral("Resposta da distribuição ilegível: %1").arg(sErro);
  // The batch read through the answer's binding (the NF-e or the CT-e unit).
  struct TItem
  {
    QString sNSU, sSchema, sTexto;
  };
  qint64 iUltNSU = 0;
  QList<TItem> lItens;
  auto LeLote = [&](const auto& ret) {
    iUltNSU = NSUOuZero(ret.Get_ultNSU());
    for (const auto& item : ret.Get_loteDistDFeInt())
      lItens.append({item.Get_NSU(), item.Get_schema(), item.Text()});
  };
  try {
    if (bCTe)
      LeLote(retDistCTeInt_v100::GetRetDistDFeInt(docResposta));
    else
      LeLote(retDistDFeInt_v100::GetRetDistDFeInt(docResposta));
  } catch (const EXMLDocError& e) {
    return QStringLiteral("Resposta da distribuição ilegível: %1").arg(e.Mensagem());
  }

  if (lItens.isEmpty()) {
    Grava(TDocumento{}, iUltNSU);
    return QString();
  }
  for (const auto& [sNSU, sSchema, sTexto] : lItens) {
    const qint64 iNSUItem = NSUOuZero(sNSU);
    TDocumento d;
    try {
      if (!bCTe && sSchema.contains(QLatin1String("procNFe_"))) {
        TXMLDocument doc;
        const QString sXml = CarregaDocumento(sTexto, doc);
        const auto proc = Liga([&] { return procNFe_v310::GetNfeProc(doc); });
        const auto inf = proc.Get_NFe().Get_infNFe();
        const bool bRecebedor = !aplPv.DownloadDocCnpjRevenda() || inf.Get_dest().Get_CNPJ() == aplPv.CNPJ();
        const bool bRaizPropria = lote.sCnpjFiltro.left(8) == inf.Get_emit().Get_CNPJ().left(8) && !lote.bRaiz;
        if (bRecebedor && !bRaizPropria) {
          TDadosNotaRecebida nota;
          QString sErroNota;
          if (!LeNotaRecebida(sXml, nota, sErroNota))
            throw EDocumentoIlegivel(sErroNota);
          TLinhaDownload l;
          l.sChave = ChaveValida(proc.Get_protNFe().Get_infProt().Get_chNFe());
          l.iNumero = InteiroOuZero(l.sChave.mid(25, 9));
          l.iSerie = InteiroOuZero(l.sChave.mid(22, 3));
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
        }
      } else if (!bCTe && sSchema.contains(QLatin1String("resNFe_"))) {
        TXMLDocument doc;
        CarregaDocumento(sTexto, doc);
        const auto res = Liga([&] { return resNFe_v100::GetResNFe(doc); });
        const QString sEmitente = res.Get_CNPJ() + res.Get_CPF();
        if (!(lote.sCnpjFiltro.left(8) == sEmitente.left(8) && !lote.bRaiz)) {
          TLinhaDownload l;
          l.sChave = ChaveValida(res.Get_chNFe());
          l.iNumero = InteiroOuZero(l.sChave.mid(25, 9));
          l.iSerie = InteiroOuZero(l.sChave.mid(22, 3));
          l.dValor = StrToFloatPonto(res.Get_vNF());
          l.dtEmissao = DataHoraEmissao(res.Get_dhEmi());
          l.sStatus = res.Get_cSitNFe();
          l.bCompleto = false;
          l.sCnpjEmitente = sEmitente;
          l.sIEEmitente = res.Get_IE();
          l.sRazaoSocial = res.Get_xNome();
          d.download = l;
        }
      } else if (bCTe && sSchema.contains(QLatin1String("procCTe_"))) {
        TXMLDocument doc;
        const QString sXml = CarregaDocumento(sTexto, doc);
        const auto inf = Liga([&] { return procCTe_v300::GetCteProc(doc); }).Get_CTe().Get_infCte();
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
        if (bRecebedor && bTomador) {
          const auto emitente = inf.Get_emit();
          const QString sValor = inf.Get_vPrest().Get_vTPrest();
          TLinhaDownload l;
          l.sChave = ChaveValida(inf.Get_Id().remove(QStringLiteral("CTe")));
          l.iNumero = InteiroOuZero(ide.Get_nCT());
          l.iSerie = InteiroOuZero(ide.Get_serie());
          l.dValor = StrToFloatPonto(sValor);
          l.dtEmissao = DataHoraEmissao(ide.Get_dhEmi());
          l.sStatus = QStringLiteral("1");
          l.vModelo = ide.Get_mod();
          l.sCnpjEmitente = emitente.Get_CNPJ();
          l.sIEEmitente = emitente.Get_IE();
          l.sRazaoSocial = emitente.Get_xNome();
          TLinhaXml x;
          x.sCnpjEmissor = emitente.Get_CNPJ();
          x.vNumero = InteiroOuNulo(ide.Get_nCT());
          x.vSerie = InteiroOuNulo(ide.Get_serie());
          x.dEmissao = QDate::fromString(ide.Get_dhEmi().left(10), Qt::ISODate);
          x.sCnpjDestinatario = sTomador;
          x.dValor = StrToFloatPonto(sValor);
          x.sXml = sXml;
          x.bConhecimento = true;
          d.download = l;
          d.xml = x;
        }
      }
    } catch (const EDocumentoIlegivel& e) {
      return QStringLiteral("Documento de NSU %1 (%2) não pôde ser lido: %3")
          .arg(sNSU, sSchema, QString::fromStdString(e.what()));
    }
    Grava(d, iNSUItem);
  }
  return QString();
}
