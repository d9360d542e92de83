#include "app/GravacaoArquivo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool EscreveTudo(QIODevice& Destino, const QByteArray& ba)
{
  for (qint64 iFeito = 0; iFeito < ba.size();) {
    const qint64 n = Destino.write(ba.constData() + iFeito, ba.size() - iFeito);
    if (n <= 0)
      return false;
    iFeito += n;
  }
  return true;
}

QString MensagemGravacao(const QString& sArquivo, const QString& sMotivo)
{
  return QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, sMotivo);
}

bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro)
{
  const QFileInfo Destino(sArquivo);
  const bool bNoLugar = Destino.exists() && !Destino.isFile() && !Destino.isDir();
  QSaveFile Substituto(sArquivo);
  QFile NoLugar(sArquivo);
  QFileDevice& arq = bNoLugar ? static_cast<QFileDevice&>(NoLugar) : Substituto;
  QString sMotivo;
  if (arq.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && fEscreve(arq, sMotivo) &&
      (bNoLugar || Substituto.commit()))
    return true;
  if (psErro)
    *psErro = MensagemGravacao(sArquivo, sMotivo.isEmpty() ? arq.errorString() : sMotivo);
  return false;
}

bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro)
{
  return SubstituiArquivo(
      sArquivo, [&baConteudo](QIODevice& Destino, QString&) { return EscreveTudo(Destino, baConteudo); }, psErro);
}
