#include "db/ServidorFirebird.h"

#include "db/TiposDataSet.h"
#include "network/AlcanceRede.h"

#include <QRegularExpression>

namespace {

// The node of a name: "host", "[host]" or either followed by "/port"; empty when the name is no
// server's.
QString NoDoBanco(const QString& sBanco)
{
  static const QRegularExpression reProtocolo(QStringLiteral("^inet[46]?://"));
  if (const QRegularExpressionMatch m = reProtocolo.match(sBanco); m.hasMatch()) {
    // inet://host:port/path: the node runs to the first slash, its port after a colon.
    const QString sResto = sBanco.mid(m.capturedLength());
    const qsizetype iBarra = sResto.indexOf(u'/');
    if (iBarra <= 0)
      return QStringLiteral("localhost");
    QString sNo = sResto.left(iBarra);
    const qsizetype iFecha = sNo.startsWith(u'[') ? sNo.indexOf(u']') : -1;
    if (const qsizetype iDoisPontos = sNo.indexOf(u':', std::max<qsizetype>(iFecha, 0)); iDoisPontos >= 0)
      sNo[iDoisPontos] = u'/';
    return sNo;
  }
  // host:path, its node up to the first colon (after the brackets of an IPv6 address); a path
  // must follow it.
  const qsizetype iFecha = sBanco.startsWith(u'[') ? sBanco.indexOf(u']') : 0;
  if (iFecha < 0)
    return QString();
  const qsizetype iDoisPontos = sBanco.indexOf(u':', iFecha);
  if (iDoisPontos <= 0 || iDoisPontos == sBanco.size() - 1)
    return QString();
  // A drive letter, not a host.
  if (iDoisPontos == 1 && (sBanco.at(2) == u'\\' || sBanco.at(2) == u'/'))
    return QString();
  return sBanco.left(iDoisPontos);
}

QString Endereco(const TServidorFirebird& Servidor)
{
  const QString sServidor = Servidor.sServidor.contains(u':') ? u'[' + Servidor.sServidor + u']' : Servidor.sServidor;
  return sServidor + u':' + QString::number(Servidor.iPorta);
}

} // namespace

std::optional<TServidorFirebird> ServidorFirebird(const QString& sBanco)
{
  const QString sNo = NoDoBanco(sBanco);
  if (sNo.isEmpty())
    return std::nullopt;
  TServidorFirebird Servidor;
  const qsizetype iBarra = sNo.indexOf(u'/');
  Servidor.sServidor = sNo.left(iBarra);
  if (Servidor.sServidor.startsWith(u'[')) {
    const qsizetype iFecha = Servidor.sServidor.indexOf(u']');
    Servidor.sServidor = Servidor.sServidor.mid(1, iFecha < 0 ? -1 : iFecha - 1);
  }
  if (Servidor.sServidor.isEmpty())
    Servidor.sServidor = QStringLiteral("localhost");
  if (iBarra >= 0) {
    static const QRegularExpression rePorta(QStringLiteral("^[0-9]{1,5}$"));
    const QString sPorta = sNo.mid(iBarra + 1);
    if (!rePorta.match(sPorta).hasMatch() || sPorta.toInt() < 1 || sPorta.toInt() > 65535)
      return std::nullopt;
    Servidor.iPorta = sPorta.toInt();
  }
  return Servidor;
}

void AlcancaServidorFirebird(const QString& sBanco, int iTempoLimite)
{
  const std::optional<TServidorFirebird> Servidor = ServidorFirebird(sBanco);
  if (!Servidor)
    return;
  // The connection's limit alone: the attempt ends as soon as the connection stands. The user's
  // input waits for its end, so that no command of the window runs on a connection being opened.
  const TLimitesTransferencia Limites{iTempoLimite, 0, 0, 0, QEventLoop::ExcludeUserInputEvents};
  TRespostaRede Resposta;
  const TFimTransferencia Fim = Alcanca(Servidor->sServidor, Servidor->iPorta, Limites, Resposta);
  if (Fim != TFimTransferencia::Terminou)
    throw EDatabaseError(QStringLiteral("O servidor do banco de dados %1 não foi alcançado: %2.")
                             .arg(Endereco(*Servidor), MotivoDoFim(Fim, Resposta, Limites)));
}
