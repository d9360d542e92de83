#include "tests/support/CapturaComandos.h"

#include "db/MonitorSQL.h"
#include "db/Parametros.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <mutex>

namespace {

struct TCaptura
{
  QFile arquivo;
  QSet<QString> vistos;
  std::mutex trava;

  void Escreve(const QString& sTipo, const QString& sComando)
  {
    const QJsonArray linha = sTipo.isEmpty() ? QJsonArray{sComando} : QJsonArray{sTipo, sComando};
    const QByteArray ba = QJsonDocument(linha).toJson(QJsonDocument::Compact);
    const std::lock_guard<std::mutex> guarda(trava);
    if (vistos.contains(QString::fromUtf8(ba)))
      return;
    vistos.insert(QString::fromUtf8(ba));
    arquivo.write(ba + '\n');
    arquivo.flush();
  }
};

// The capture of this process; null while none is on.
TCaptura* pCaptura = nullptr;

} // namespace

void InstalaCapturaComandos()
{
  static std::once_flag flag;
  std::call_once(flag, [] {
    const QString sArquivo = qEnvironmentVariable("EIS_CAPTURA_SQL");
    if (sArquivo.isEmpty())
      return;
    static TCaptura captura;
    captura.arquivo.setFileName(sArquivo);
    if (!captura.arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
      qFatal("Could not write the statement capture %s", qPrintable(sArquivo));
    pCaptura = &captura;
    TMonitorSQL::DefineObservador(
        [](const QString& sTipo, const QString& sComando) { pCaptura->Escreve(sTipo, sComando); });
  });
}

void CapturaTextoDoTipo(const QString& sTipo, const QString& sTexto)
{
  InstalaCapturaComandos();
  if (pCaptura)
    pCaptura->Escreve(sTipo, sTexto);
}

void CapturaConsultaDoTipo(const QString& sTipo, const QString& sTexto)
{
  CapturaTextoDoTipo(sTipo, AnalisaParametros(sTexto).sTexto);
}
