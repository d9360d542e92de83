/*
 * Runs one call of the fiscal library and reduces its answer to the fields a caller reads.
 * ChamaBiblioteca leaves in FXmlRetorno either an envelope that has a status or the failure
 * envelope with status "9000", so the call's exceptions stop there. TrataRetorno must come next:
 * it takes status, reason and detail out of that envelope and then replaces FXmlRetorno with the
 * fiscal XML inside it. RespostaBruta therefore gives the whole answer only between the two calls.
 */
#include "fiscal/services/NfeObjeto.h"

#include "app/Datas.h"
#include "app/Texto.h"

QString TNfeObjeto::Tag(const QString& sTexto, const char* sTag)
{
  return ExtraiTagXML(sTexto, QLatin1String(sTag), false);
}

QDateTime TNfeObjeto::DataHoraResposta(const QString& sTexto)
{
  const QDateTime dt = StrISOParaDataHora(sTexto, QStringLiteral("yyyy/mm/dd hh:nn:ss"));
  return dt.isValid() ? dt : QDateTime::currentDateTime();
}

QString MensagemErroModuloNfe() { return QStringLiteral("Erro ao executar módulo [TrovDmsNfeCon]"); }

// Once the text is known to be three ASCII digits, its first digit decides the comparison with
// 200: "204" is a refusal, "135" is not, and "9000" fails on its length.
bool StatusDeRecusa(const QString& sStatus)
{
  if (sStatus.size() != 3)
    return false;
  for (QChar c : sStatus)
    if (c < u'0' || c > u'9')
      return false;
  return sStatus.at(0) >= u'2';
}

QString EnvelopeFalhaNfe(const QString& sMotivo, const QString& sDetalhe)
{
  QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TrovDmNfeRet>  "
                             "<NfeStatus>@STATUS@</NfeStatus>  <NfeMotivo>@MOTIVO@</NfeMotivo>  "
                             "<NfeDetalhe><![CDATA[@DETALHE@]]></NfeDetalhe></TrovDmNfeRet>");
  s.replace(QStringLiteral("@STATUS@"), QStringLiteral("9000"), Qt::CaseInsensitive);
  s.replace(QStringLiteral("@MOTIVO@"), sMotivo, Qt::CaseInsensitive);
  s.replace(QStringLiteral("@DETALHE@"), sDetalhe, Qt::CaseInsensitive);
  return s;
}

TNfeObjeto::TNfeObjeto(std::shared_ptr<ITrovDmsNfeCon> pBiblioteca) : FBiblioteca(std::move(pBiblioteca)) {}

void TNfeObjeto::SetCnpj(const QString& Valor)
{
  const QString s = Valor.left(14);
  FCnpj = QString(14 - s.size(), QChar(u'0')) + s;
}

// The library writes to a local text, so FXmlRetorno changes only once the answer has passed both
// checks or the call has failed. A missing library is thrown inside the try for the same
// treatment.
void TNfeObjeto::ChamaBiblioteca(const std::function<void(ITrovDmsNfeCon&, QString&)>& pChamada,
                                 const QString& sMotivoFalha)
{
  QString sResposta;
  try {
    if (!FBiblioteca)
      throw EServicoFiscal(QStringLiteral("Módulo não carregado."));
    pChamada(*FBiblioteca, sResposta);
    // A text that is no envelope, or an envelope without a status, says nothing about the call.
    if (!sResposta.contains(QLatin1String("<TrovDmNfeRet")))
      throw EServicoFiscal(QStringLiteral("Resposta do módulo sem o envelope TrovDmNfeRet."));
    if (Tag(sResposta, "NfeStatus").trimmed().isEmpty())
      throw EServicoFiscal(QStringLiteral("Resposta do módulo sem status."));
    FXmlRetorno = sResposta;
  } catch (const std::exception& e) {
    FXmlRetorno = EnvelopeFalhaNfe(sMotivoFalha, QString::fromStdString(e.what()));
  } catch (...) {
    FXmlRetorno = EnvelopeFalhaNfe(sMotivoFalha, QStringLiteral("Exceção desconhecida."));
  }
}

void TNfeObjeto::TrataRetorno()
{
  // The copy is needed because FXmlRetorno is overwritten below while NfeEnv has still to be read
  // from the envelope.
  const QString A = FXmlRetorno;
  FStatus = Tag(A, "NfeStatus");
  FMotivo = Tag(A, "NfeMotivo");
  const QString sPrimeiroStatus = FStatus;
  const QString sPrimeiroMotivo = FMotivo;
  if (FStatus == u"9000") {
    FMotivo = FMotivo + QStringLiteral("]: ") + Tag(A, "NfeDetalhe");
  } else if (FStatus == u"0000") {
    const QString C = RemoveCDATA(Tag(A, "NfceXmlComp"));
    if (C.isEmpty()) {
      FStatus = Tag(A, "NfeCStat");
      FMotivo = Tag(A, "NfeXMotivo");
    } else {
      const QString K = Tag(A, "NfeChave");
      QString X = C;
      // Positions 20 and 21 of the access key hold the document model; for 65 the content is
      // compressed, and the status is sought in the unpacked XML first, then in the envelope.
      const bool bNFCe = K.mid(20, 2) == u"65";
      if (bNFCe) {
        try {
          X = DescompactaXML(C);
        } catch (const EServicoFiscal&) {
          X = A;
        }
        FStatus = Tag(X, "NfeCStat");
        FMotivo = Tag(X, "NfeXMotivo");
        if (FStatus.isEmpty())
          FStatus = Tag(A, "NfeCStat");
        if (FMotivo.isEmpty())
          FMotivo = Tag(A, "NfeXMotivo");
      } else {
        FStatus = Tag(X, "cStat");
        FMotivo = Tag(X, "xMotivo");
      }
    }
    // "0000" says that the service's status lies in the envelope: without it, the envelope
    // tells nothing of the call, which is then the failure of the module.
    if (FStatus.isEmpty()) {
      FXmlRetorno = EnvelopeFalhaNfe(MensagemErroModuloNfe(),
                                     QStringLiteral("Resposta do módulo sem o status do serviço (cStat)."));
      // The new envelope has status "9000", so this second pass takes the first branch and cannot
      // come back here.
      TrataRetorno();
      return;
    }
    if (FMotivo.isEmpty())
      FMotivo = sPrimeiroMotivo;
  }
  FDetalhe = RemoveCDATA(Tag(A, "NfeDetalhe"));
  FXmlRetorno = RemoveCDATA(Tag(A, "NfeXml"));
  FXmlEnvio = RemoveCDATA(Tag(A, "NfeEnv"));
}

void TNfeObjeto::ObtemProtocolo(QString& sProtocolo, const QString& sXmlCompactado)
{
  if (sXmlCompactado.isEmpty())
    return;
  QString sXml = sXmlCompactado;
  try {
    sXml = DescompactaXML(sXmlCompactado);
  } catch (const EServicoFiscal&) {
  }
  sProtocolo = Tag(sXml, "nProt");
}
