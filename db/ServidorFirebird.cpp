#include "db/ServidorFirebird.h"

#include "db/TiposDataSet.h"
#include "network/AlcanceRede.h"
#include "network/Esperas.h"

#include <firebird/Interface.h>

#include <QRegularExpression>
#include <QSysInfo>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The node of a name, as the client finds it: "host", "[host]" or either followed by "/port";
// nullopt when the name is no server's, empty when it names none (localhost).
std::optional<QString> NoDoBanco(const QString& sBanco)
{
  static const QRegularExpression reProtocolo(QStringLiteral("^inet[46]?://"));
  if (const QRegularExpressionMatch m = reProtocolo.match(sBanco); m.hasMatch()) {
    // inet://host:port/path: the node runs to the first slash, its port after a colon; without a
    // node (or without a slash) the server is localhost.
    const QString sResto = sBanco.mid(m.capturedLength());
    const qsizetype iBarra = sResto.indexOf(u'/');
    if (iBarra <= 0)
      return QString();
    QString sNo = sResto.left(iBarra);
    const qsizetype iFecha = sNo.startsWith(u'[') ? sNo.indexOf(u']') : -1;
    if (const qsizetype iDoisPontos = sNo.indexOf(u':', std::max<qsizetype>(iFecha, 0)); iDoisPontos >= 0)
      sNo[iDoisPontos] = u'/';
    return sNo;
  }
  // host:path, its node up to the first colon (after the brackets of an IPv6 address); a path
  // must follow it.
  qsizetype iDoisPontos = -1;
  if (sBanco.startsWith(u'[')) {
    const qsizetype iFecha = sBanco.indexOf(u']');
    if (iFecha < 0 || iFecha == sBanco.size() - 1)
      return std::nullopt;
    iDoisPontos = sBanco.indexOf(u':', iFecha + 1);
  } else
    iDoisPontos = sBanco.indexOf(u':');
  if (iDoisPontos <= 0 || iDoisPontos == sBanco.size() - 1)
    return std::nullopt;
  return sBanco.left(iDoisPontos);
}

// The port of a service, as the system's lookup gives it to the client (a number, or a name of
// the system's services); gds_db is 3050 where the system does not list it. 0 when unknown.
int PortaDoServico(const QByteArray& baServico)
{
  addrinfo Dicas{};
  Dicas.ai_family = AF_UNSPEC;
  Dicas.ai_socktype = SOCK_STREAM;
  addrinfo* pEnderecos = nullptr;
  const int iErro = getaddrinfo(nullptr, baServico.constData(), &Dicas, &pEnderecos);
  if (iErro == EAI_SERVICE && baServico == "gds_db")
    return 3050;
  if (iErro != 0)
    return 0;
  int iPorta = 0;
  if (pEnderecos->ai_family == AF_INET)
    iPorta = ntohs(reinterpret_cast<const sockaddr_in*>(pEnderecos->ai_addr)->sin_port);
  else if (pEnderecos->ai_family == AF_INET6)
    iPorta = ntohs(reinterpret_cast<const sockaddr_in6*>(pEnderecos->ai_addr)->sin6_port);
  freeaddrinfo(pEnderecos);
  return iPorta;
}

// The port the client's configuration gives a name that gives none: RemoteServicePort, else the
// service RemoteServiceName. 0 when the client gives none: its interfaces may answer null (the
// configuration of a name it cannot read in the locale's encoding is), and the port is then its
// open's to find.
int PortaDaConfiguracao(const QByteArray& baBanco)
{
  Firebird::IMaster* pMestre = Firebird::fb_get_master_interface();
  Firebird::IConfigManager* pConfiguracoes = pMestre ? pMestre->getConfigManager() : nullptr;
  Firebird::IFirebirdConf* pConfiguracao =
      pConfiguracoes ? pConfiguracoes->getDatabaseConf(baBanco.constData()) : nullptr;
  if (!pConfiguracao)
    return 0;
  const qint64 iPorta = pConfiguracao->asInteger(pConfiguracao->getKey("RemoteServicePort"));
  // A key the client does not know reads as null.
  const QByteArray baServico(pConfiguracao->asString(pConfiguracao->getKey("RemoteServiceName")));
  pConfiguracao->release();
  if (iPorta > 0 && iPorta <= 65535)
    return int(iPorta);
  return PortaDoServico(baServico);
}

} // namespace

std::optional<TServidorFirebird> ServidorFirebird(const QString& sBanco)
{
  // The bytes Qt's driver hands the client, which reads them up to the first NUL.
  QByteArray baBanco = sBanco.toLocal8Bit();
  if (const qsizetype iNulo = baBanco.indexOf('\0'); iNulo >= 0)
    baBanco.truncate(iNulo);
  qsizetype iInicio = 0;
  while (iInicio < baBanco.size() && baBanco.at(iInicio) == ' ')
    ++iInicio;
  baBanco.remove(0, iInicio);
  const QString sNome = QString::fromLocal8Bit(baBanco);
  const std::optional<QString> sNo = NoDoBanco(sNome);
  if (!sNo)
    return std::nullopt;
  TServidorFirebird Servidor;
  const qsizetype iBarra = sNo->indexOf(u'/');
  Servidor.sServidor = sNo->left(iBarra);
  // Brackets around the whole host are not part of its name.
  if (Servidor.sServidor.startsWith(u'[') && Servidor.sServidor.endsWith(u']'))
    Servidor.sServidor = Servidor.sServidor.mid(1, Servidor.sServidor.size() - 2);
  // A missing node is localhost; a node whose host is empty, the machine's own name (the node name
  // gethostname answers the client).
  if (sNo->isEmpty())
    Servidor.sServidor = QStringLiteral("localhost");
  else if (Servidor.sServidor.isEmpty())
    Servidor.sServidor = QSysInfo::machineHostName();
  const QString sPorta = iBarra < 0 ? QString() : sNo->mid(iBarra + 1);
  Servidor.iPorta = sPorta.isEmpty() ? PortaDaConfiguracao(baBanco) : PortaDoServico(sPorta.toLocal8Bit());
  return Servidor;
}

QString EnderecoServidorFirebird(const TServidorFirebird& Servidor)
{
  const QString sServidor = Servidor.sServidor.contains(u':') ? u'[' + Servidor.sServidor + u']' : Servidor.sServidor;
  return Servidor.iPorta > 0 ? sServidor + u':' + QString::number(Servidor.iPorta) : sServidor;
}

void AlcancaServidorFirebird(const TServidorFirebird& Servidor, int iTempoLimite)
{
  // The connection's limit alone: the attempt ends as soon as the connection stands. The user's
  // input is dropped meanwhile, so that no command of the window runs on a connection being opened.
  const TLimitesTransferencia Limites{iTempoLimite, 0, 0, 0};
  const TDescricaoEspera Descricao(
      QStringLiteral("o servidor do banco de dados %1").arg(EnderecoServidorFirebird(Servidor)));
  TRespostaRede Resposta;
  // The name looked up by the bytes Firebird's client gives the system's resolver.
  const TFimTransferencia Fim =
      Alcanca(Servidor.sServidor, Servidor.iPorta, Limites, Resposta, TBuscaDoNome::PelosBytes);
  if (Fim == TFimTransferencia::Cancelada || Fim == TFimTransferencia::Interrompida)
    AberturaCortada(Resposta.sFalha);
  if (Fim != TFimTransferencia::Terminou)
    throw EDatabaseError(QStringLiteral("O servidor do banco de dados %1 não foi alcançado: %2.")
                             .arg(EnderecoServidorFirebird(Servidor), MotivoDoFim(Fim, Resposta, Limites)));
}

void AberturaCortada() { AberturaCortada(TextoEsperaInterrompida()); }

void AberturaCortada(const QString& sMotivo)
{
  throw EDatabaseError(QStringLiteral("A conexão com o banco de dados não foi aberta: %1.").arg(sMotivo));
}
