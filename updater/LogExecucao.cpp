#include "updater/LogExecucao.h"

#include "app/GravacaoArquivo.h"
#include "ui/CodificacaoAnsi.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QByteArray LinhaArquivo(const QString& sLinha) { return CodificaWindows1252(sLinha + QStringLiteral("\r\n")); }

} // namespace

QString ArquivoLogAgendado(const QString& sPasta)
{
  // The first folder where the file can be written: the schedule's, the current one, the
  // user's data folder. Opening it as the write routine does is the one sure test (permissions,
  // read-only mounts); it writes nothing, leaves nothing and follows no link to make a file.
  QStringList lPastas;
  if (QFileInfo(sPasta).isDir())
    lPastas << sPasta;
  lPastas << QDir::currentPath();
  const QString sDadosUsuario = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (!sDadosUsuario.isEmpty() && QDir().mkpath(sDadosUsuario))
    lPastas << sDadosUsuario;
  for (const QString& sCandidata : std::as_const(lPastas)) {
    const QString sArquivo = QDir(sCandidata).filePath(sArquivoLogPadrao);
    if (TArquivoNovo(sArquivo).Abre())
      return sArquivo;
  }
  return QDir(lPastas.first()).filePath(sArquivoLogPadrao);
}

TLogExecucao::TLogExecucao() = default;
TLogExecucao::~TLogExecucao() = default;

void TLogExecucao::Limpa()
{
  linhasPv.Limpa();
  vPvErros = {};
  bPvSalvo = true;
  if (!sPvArquivo.isEmpty())
    bPvSalvo = SubstituiArquivo(sPvArquivo, QByteArray());
  if (AoLimpar)
    AoLimpar();
}

void TLogExecucao::Adiciona(const QString& sLinha)
{
  if (!LinhaSemErro(sLinha))
    vPvErros.push_back(linhasPv.Tamanho());
  AdicionaInformacao(sLinha);
}

void TLogExecucao::AdicionaInformacao(const QString& sLinha)
{
  linhasPv.Adiciona(sLinha);
  // Saved while every line is in the file: one the file refused (a full disk, a lock another
  // program held past its wait) is not, nor any after it, which would leave the file without that
  // line in its middle (and wait for that lock again at every line): saving writes it whole.
  bPvSalvo = bPvSalvo && !sPvArquivo.isEmpty() && AcrescentaArquivo(sPvArquivo, LinhaArquivo(sLinha));
  if (AoAdicionar)
    AoAdicionar(sLinha);
}

bool TLogExecucao::DefineArquivo(const QString& sArquivo, QString* psErro)
{
  sPvArquivo.clear();
  if (sArquivo.isEmpty())
    return true;
  // Each line is handed to the system as it is added, and is there even when the process is
  // killed next.
  if (!SubstituiArquivo(
          sArquivo, [this](QIODevice& Destino, QString& sMotivo) { return EscreveLinhas(Destino, sMotivo); }, psErro))
    return false;
  sPvArquivo = sArquivo;
  bPvSalvo = true;
  return true;
}

QString TLogExecucao::Linha(qsizetype i) const
{
  QString sErro;
  return linhasPv.Linha(i, &sErro).value_or(u'[' + sErro + u']');
}

QStringList TLogExecucao::LinhasDeErro() const
{
  QStringList l;
  l.reserve(qsizetype(vPvErros.size()));
  for (const qsizetype i : vPvErros)
    l.append(Linha(i));
  return l;
}

bool TLogExecucao::EscreveLinhas(QIODevice& Destino, QString& sMotivo) const
{
  // In blocks of some 64 KiB: few writes, and never the whole text in memory.
  constexpr qsizetype iTamanhoBloco = 64 * 1024;
  QByteArray baBloco;
  for (qsizetype i = 0; i < Tamanho(); ++i) {
    const std::optional<QString> sLinha = linhasPv.Linha(i, &sMotivo);
    if (!sLinha)
      return false;
    baBloco += LinhaArquivo(*sLinha);
    if (baBloco.size() < iTamanhoBloco && i + 1 < Tamanho())
      continue;
    if (!EscreveTudo(Destino, baBloco)) {
      sMotivo = Destino.errorString();
      return false;
    }
    baBloco.clear();
  }
  return true;
}

bool TLogExecucao::Salva(const QString& sArquivo, QString* psErro)
{
  if (!SubstituiArquivo(
          sArquivo, [this](QIODevice& Destino, QString& sMotivo) { return EscreveLinhas(Destino, sMotivo); }, psErro))
    return false;
  bPvSalvo = true;
  return true;
}
