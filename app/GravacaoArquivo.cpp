#include "app/GravacaoArquivo.h"

#include "app/GravacaoArquivoDados.h"
#include "app/GravacaoArquivoSistema.h"
#include "app/LeituraArquivo.h"

#include <QFile>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GravacaoArquivo {

namespace {

// The hidden names a new file may take beside the old one just before it replaces it
// ("." + name + ".~grava" + n; the name cut where the whole would pass NAME_MAX): one a writer
// left is removed by the next write that replaces the file (a writer killed between its link and
// its rename, found when the name is wanted) or that has to write under such a name (where the
// system has no file without a name, every one is looked at first). Where all are held by entries
// that are not this program's (another user's links in a shared folder), the name ends in random
// letters instead: made exclusively, it is one nobody could prepare; one of those a writer left is
// removed by the next write that finds the fixed names held.
constexpr int iVagas = 8;

// Where a name leads: its last part followed while it is a link (the folders on the way are the
// system's to resolve), or the name itself, made absolute, when a link leads nowhere (the link is
// then replaced, never followed to make a file where it points).
QByteArray DestinoDoNome(const QByteArray& baArquivo)
{
  QByteArray baNome = baArquivo;
  if (!baNome.startsWith('/')) {
    char aPasta[PATH_MAX];
    baNome.prepend(QByteArray(getcwd(aPasta, sizeof aPasta) ? aPasta : ".") + '/');
  }
  QByteArray baDestino = baNome;
  for (int i = 0; i < 40; ++i) { // the links a path walk of the system follows at most
    struct stat st
    {};
    if (lstat(baDestino.constData(), &st) != 0)
      return baNome;
    if (!S_ISLNK(st.st_mode))
      return baDestino;
    QByteArray baAlvo(PATH_MAX, '\0');
    const ssize_t n = readlink(baDestino.constData(), baAlvo.data(), size_t(baAlvo.size()));
    if (n <= 0 || n >= baAlvo.size())
      return baNome;
    baAlvo.truncate(n);
    if (!baAlvo.startsWith('/'))
      baAlvo.prepend(baDestino.left(baDestino.lastIndexOf('/') + 1));
    baDestino = baAlvo;
  }
  return baNome;
}

} // namespace

TDadosArquivoNovo::~TDadosArquivoNovo()
{
  Descarta();
  if (iPasta >= 0)
    close(iPasta);
}

void TDadosArquivoNovo::Descarta()
{
  Escrita.reset();
  NoLugar.close();
  if (!baVaga.isEmpty())
    unlinkat(iPasta, baVaga.constData(), 0);
  baVaga.clear();
  if (fd >= 0)
    close(fd);
  fd = -1;
}

QByteArray TDadosArquivoNovo::PrefixoVaga(qsizetype iSufixo) const
{
  const qsizetype iMaximo = NAME_MAX - 1 - qsizetype(sizeof aMarcaVaga - 1) - iSufixo;
  return '.' + baNome.left(iMaximo) + aMarcaVaga;
}

QByteArray TDadosArquivoNovo::Vaga(int i) const
{
  return i < iVagas ? PrefixoVaga(1) + QByteArray::number(i) : PrefixoVaga(iLetrasSorteadas) + LetrasSorteadas();
}

bool TDadosArquivoNovo::RemoveVagaAbandonada(const QByteArray& baVagaI) const
{
  return RemoveAbandonado(iPasta, baVagaI, bExistia ? Anterior.st_uid : geteuid());
}

void TDadosArquivoNovo::RemoveVagasSorteadasAbandonadas() const
{
  RemoveAbandonados(iPasta, PrefixoVaga(iLetrasSorteadas), bExistia ? Anterior.st_uid : geteuid());
}

bool TDadosArquivoNovo::TomaVaga(const std::function<int(const QByteArray&)>& fToma)
{
  for (int i = 0; i < iVagas + iSorteios; ++i) {
    if (i == iVagas)
      RemoveVagasSorteadasAbandonadas();
    const QByteArray baVagaI = Vaga(i);
    int iErro = fToma(baVagaI);
    if (iErro == EEXIST && i < iVagas && RemoveVagaAbandonada(baVagaI))
      iErro = fToma(baVagaI);
    if (iErro == 0) {
      baVaga = baVagaI;
      return true;
    }
    if (iErro != EEXIST) {
      errno = iErro;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

int TDadosArquivoNovo::CriaAoLado()
{
  const mode_t iPermissoes = bExistia || Leitura == TLeituraArquivo::SoDono ? 0600 : 0666;
  int iNovo = -1;
  if (DescritoresComNome())
    iNovo = AbreEm(iPasta, ".", O_TMPFILE | O_WRONLY, iPermissoes);
  else
    errno = EOPNOTSUPP;
  bSemNome = iNovo >= 0;
  if (bSemNome) {
    flock(iNovo, LOCK_EX);
    return iNovo;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR)
    return -1;
  // The file system has no file without a name: a hidden one, made exclusively (a writer killed
  // while it wrote left its own, which go first).
  for (int i = 0; i < iVagas; ++i)
    RemoveVagaAbandonada(Vaga(i));
  TomaVaga([&](const QByteArray& baVagaI) {
    iNovo = CriaTravado(iPasta, baVagaI, O_WRONLY, iPermissoes);
    return iNovo < 0 ? errno : 0;
  });
  return iNovo;
}

bool TDadosArquivoNovo::TomaDonoEModo()
{
  struct stat Novo
  {};
  if (fstat(fd, &Novo) != 0)
    return false;
  mode_t iModo = Anterior.st_mode & 07777;
  if (Leitura == TLeituraArquivo::SoDono)
    iModo &= ~mode_t(S_IRWXO);
  // The user's own file in a group the user is not in (which only the superuser could give the
  // new one) keeps the user's group where the mode gives the group nothing.
  if ((Novo.st_uid != Anterior.st_uid || Novo.st_gid != Anterior.st_gid) &&
      fchown(fd, Anterior.st_uid, Anterior.st_gid) != 0 &&
      !(errno == EPERM && Novo.st_uid == Anterior.st_uid && (iModo & S_IRWXG) == 0))
    return false;
  if (fchmod(fd, iModo) == 0)
    return true;
  // A file system that keeps no mode of its own refuses every change: the new file takes the
  // place only where its mode is the one the file had, so that nobody gains or loses a right.
  const int iErro = errno;
  if (fstat(fd, &Novo) == 0 && (Novo.st_mode & 07777) == iModo)
    return true;
  errno = iErro;
  return false;
}

bool TDadosArquivoNovo::DaONome()
{
  const QByteArray baDescritor = "/proc/self/fd/" + QByteArray::number(fd);
  const auto Liga = [&](const QByteArray& baNovoNome) {
    return linkat(AT_FDCWD, baDescritor.constData(), iPasta, baNovoNome.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                             : errno;
  };
  if (bSemNome) {
    if (!bExistia && Liga(baNome) == 0)
      return true;
    // A name taken: by a living writer, or left by one killed between its link and its rename,
    // which is removed and the name taken.
    if (!TomaVaga(Liga))
      return false;
  }
  if (renameat(iPasta, baVaga.constData(), iPasta, baNome.constData()) != 0)
    return false;
  baVaga.clear();
  return true;
}

} // namespace GravacaoArquivo

TArquivoNovo::TArquivoNovo(const QString& sArquivo, TLeituraArquivo Leitura)
    : d(std::make_unique<GravacaoArquivo::TDadosArquivoNovo>())
{
  d->sArquivo = sArquivo;
  d->Leitura = Leitura;
}

TArquivoNovo::~TArquivoNovo() = default;

bool TArquivoNovo::Abre()
{
  // The name as given is looked at first, so that the system's own rule on links (a link in a
  // shared folder followed only for its owner) holds.
  struct stat st
  {};
  if (stat(QFile::encodeName(d->sArquivo).constData(), &st) != 0 && errno != ENOENT) {
    Recusa(MotivoDoSistema(errno));
    return false;
  }
  const QByteArray baDestino = GravacaoArquivo::DestinoDoNome(QFile::encodeName(d->sArquivo));
  const qsizetype iBarra = baDestino.lastIndexOf('/');
  d->baNome = baDestino.mid(iBarra + 1);
  const QByteArray baPasta = iBarra > 0 ? baDestino.left(iBarra) : QByteArray("/");
  d->iPasta = GravacaoArquivo::AbreEm(AT_FDCWD, baPasta, O_RDONLY | O_DIRECTORY);
  if (d->iPasta < 0) {
    d->iErroPasta = errno;
    d->iPasta = GravacaoArquivo::AbreEm(AT_FDCWD, baPasta, O_PATH | O_DIRECTORY);
  }
  if (d->iPasta < 0 || d->baNome.isEmpty()) {
    Recusa(MotivoDoSistema(d->iPasta < 0 ? errno : ENOENT));
    return false;
  }
  d->bExistia = fstatat(d->iPasta, d->baNome.constData(), &d->Anterior, AT_SYMLINK_NOFOLLOW) == 0;
  if (!d->bExistia && errno != ENOENT) {
    Recusa(MotivoDoSistema(errno));
    return false;
  }
  // A link that leads nowhere is replaced by the file, never followed to make one where it points.
  const mode_t iTipo = d->Anterior.st_mode & S_IFMT;
  d->bExistia = d->bExistia && iTipo != S_IFLNK;
  if (d->bExistia && iTipo == S_IFDIR) {
    Recusa(MotivoDoSistema(EISDIR));
    return false;
  }
  QString sRecusa;
  if (d->bExistia && iTipo != S_IFREG) {
    d->Modo = GravacaoArquivo::TDadosArquivoNovo::TModo::Dispositivo;
    d->fd = GravacaoArquivo::AbreSemEsperar(d->iPasta, d->baNome, O_WRONLY);
    if (d->fd < 0)
      sRecusa = MotivoDoSistema(errno);
  } else if (d->bExistia && faccessat(d->iPasta, d->baNome.constData(), W_OK, AT_EACCESS) != 0) {
    sRecusa = MotivoDoSistema(errno);
  } else {
    d->fd = d->CriaAoLado();
    int iErroAoLado = errno;
    // Another user's file, which this one may write but not give back to its owner, or a file in
    // a folder this one may not add to: written in place.
    if (d->fd >= 0 && d->bExistia && !d->TomaDonoEModo()) {
      iErroAoLado = errno;
      d->Descarta();
    }
    if (d->fd < 0 && !(d->bExistia && (iErroAoLado == EACCES || iErroAoLado == EPERM)))
      sRecusa = MotivoDoSistema(iErroAoLado);
    else if (d->fd < 0)
      sRecusa = d->AbreNoLugar(iErroAoLado);
  }
  if (sRecusa.isEmpty() && d->Modo != GravacaoArquivo::TDadosArquivoNovo::TModo::NoLugar) {
    d->Escrita = std::make_unique<GravacaoArquivo::TDescritor>(d->fd);
    d->Escrita->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  if (!sRecusa.isEmpty()) {
    Recusa(sRecusa);
    return false;
  }
  return true;
}

QIODevice& TArquivoNovo::Destino()
{
  // Not open (refused, or concluded): a device that takes no byte.
  if (d->Modo == GravacaoArquivo::TDadosArquivoNovo::TModo::NoLugar || !d->Escrita)
    return d->NoLugar;
  return *d->Escrita;
}

bool TArquivoNovo::Conclui()
{
  d->Escrita.reset();
  QString sRecusa;
  switch (d->Modo) {
  case GravacaoArquivo::TDadosArquivoNovo::TModo::Dispositivo:
    if (close(d->fd) != 0 && errno != EINTR)
      sRecusa = MotivoDoSistema(errno);
    d->fd = -1;
    break;
  case GravacaoArquivo::TDadosArquivoNovo::TModo::NoLugar: sRecusa = d->GravaNoLugar(); break;
  case GravacaoArquivo::TDadosArquivoNovo::TModo::AoLado:
    if (!GravacaoArquivo::Sincroniza(d->fd) || !d->DaONome())
      sRecusa = MotivoDoSistema(errno);
    else if (d->iErroPasta != 0 || (!GravacaoArquivo::Sincroniza(d->iPasta) && errno != EINVAL))
      // In place already: told as written, its folder's sync not confirmed (a file system that
      // syncs no folder, EINVAL, has nothing more to write).
      sPvAviso = QStringLiteral("O arquivo [%1] foi gravado, mas a pasta não confirmou a gravação no disco: %2")
                     .arg(d->sArquivo, MotivoDoSistema(d->iErroPasta != 0 ? d->iErroPasta : errno));
    break;
  }
  if (!sRecusa.isEmpty()) {
    Recusa(sRecusa);
    return false;
  }
  d->Descarta();
  return true;
}

void TArquivoNovo::Recusa(const QString& sMotivo)
{
  d->Descarta();
  sPvErro = MensagemGravacao(d->sArquivo, sMotivo);
}

bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro,
                      TLeituraArquivo Leitura, QString* psAviso)
{
  TArquivoNovo arq(sArquivo, Leitura);
  bool bGravou = arq.Abre();
  if (bGravou) {
    QString sMotivo;
    bGravou = fEscreve(arq.Destino(), sMotivo);
    if (!bGravou)
      arq.Recusa(sMotivo.isEmpty() ? arq.Destino().errorString() : sMotivo);
    else
      bGravou = arq.Conclui();
  }
  if (!bGravou && psErro)
    *psErro = arq.Erro();
  if (bGravou && psAviso)
    *psAviso = arq.Aviso();
  return bGravou;
}

bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro, TLeituraArquivo Leitura,
                      QString* psAviso)
{
  return SubstituiArquivo(
      sArquivo, [&baConteudo](QIODevice& Destino, QString&) { return EscreveTudo(Destino, baConteudo); }, psErro,
      Leitura, psAviso);
}

bool CopiaArquivo(const QString& sOrigem, const QString& sDestino, QString* psErro, TLeituraArquivo Leitura)
{
  return SubstituiArquivo(
      sDestino, [&sOrigem](QIODevice& Destino, QString& sMotivo) { return CopiaConteudo(sOrigem, Destino, sMotivo); },
      psErro, Leitura);
}
