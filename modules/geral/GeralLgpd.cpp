// The LGPD log of personal-data transfers: entries collected per operation and posted to the
// web API; the customer code of a CPF.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// The local date and time of the transfer: yyyy-mm-dd and hh:mm:ss, the date alone at midnight.
QString DataEnvioAgora()
{
  // The clock is read once, so the midnight test and the text written come from the same moment.
  const QDateTime dtAgora = QDateTime::currentDateTime();
  if (dtAgora.time() == QTime(0, 0))
    return dtAgora.toString(QStringLiteral("yyyy-MM-dd"));
  return dtAgora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Opens the collecting for one operation and must come before the first AdicionaLogLgpd. Calling
// it again for the same key keeps the entries already collected, since try_emplace leaves an
// existing key alone.
void TGeralLgpd::CriaLogLgpd(int Key)
{
  if (!mapPvLogContainer)
    mapPvLogContainer.emplace();
  mapPvLogContainer->try_emplace(Key);
}

// Without an open container the entry is dropped silently. Once one is open, an unknown key is
// added on the way: after CriaLogLgpd(1), an entry for key 2 is kept as well.
void TGeralLgpd::AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente,
                                 const QString& PProcesso, const QString& PTipoDeInformacao,
                                 const QString& PInstituicao, const QString& PCnpj, const QString& PJSONDadosEnviados)
{
  if (!mapPvLogContainer)
    return;
  CriaLogLgpd(Key);
  TGerLogLgpd Log;
  Log.Capa.Empresa = PEmpresa;
  Log.Capa.Revenda = PRevenda;
  Log.Capa.Usuario = PUsuario;
  Log.Capa.Cliente = PCliente;
  Log.Capa.Processo = PProcesso;
  Log.Capa.DataEnvio = DataEnvioAgora();
  // The sent data joins the entry only when the text is a JSON object that fits the model; an
  // array such as "[]" is skipped.
  if (!PJSONDadosEnviados.isEmpty()) {
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(PJSONDadosEnviados.toUtf8(), &erro);
    TGerLogLgpdDadosEnviadosModel Dados;
    try {
      if (erro.error == QJsonParseError::NoError && doc.isObject() && TSuperRttiContext().FromJson(doc.object(), Dados))
        Log.Item.AdicionaDadosEnviados(std::move(Dados));
    } catch (const std::exception&) {
      // Data that cannot be read: the entry goes without it.
    }
  }
  Log.Item.Instituicao = PInstituicao;
  Log.Item.Cnpj = PCnpj;
  Log.Item.TipoDeInformacao = PTipoDeInformacao;
  mapPvLogContainer->at(Key).AdicionaLog(std::move(Log));
}

// The key is removed whether or not the post succeeded, so a failed log is not kept for another
// try and a second call for the same key returns false. False also covers a key without entries,
// for which nothing is posted.
bool TGeralLgpd::EnviaLogLgpd(int Key)
{
  if (!mapPvLogContainer)
    return false;
  const auto it = mapPvLogContainer->find(Key);
  if (it == mapPvLogContainer->end())
    return false;
  bool bEnviado = false;
  try {
    if (!it->second.Filtro.empty()) {
      Modulo().RequisicaoJSON(pPvAplicacao->APITrovDMS() + QStringLiteral("/GerLogLgpd/Gravar"), QStringLiteral("POST"),
                              it->second.ToJson(), true, true);
      // Reached only when the request did not throw.
      bEnviado = true;
    }
  } catch (const std::exception&) {
    bEnviado = false;
  }
  mapPvLogContainer->erase(it);
  // Dropping the container with its last key ends the collecting: later entries are ignored until
  // CriaLogLgpd runs again.
  if (mapPvLogContainer->empty())
    mapPvLogContainer.reset();
  return bEnviado;
}

// Builds the text that AdicionaLogLgpd takes as PJSONDadosEnviados; both use the same model, so a
// field added there serves writing and reading.
QString TGeralLgpd::MontaDadosEnviadosLgpd(const QString& PNome, const QString& PEndereco, const QString& PCidade,
                                           const QString& PBairro, const QString& PUF, const QString& PCep,
                                           const QString& PTelefone)
{
  TGerLogLgpdDadosEnviadosModel Dados;
  Dados.Nome = PNome;
  Dados.Endereco = PEndereco;
  Dados.Cidade = PCidade;
  Dados.Bairro = PBairro;
  Dados.UF = PUF;
  Dados.Cep = PCep;
  Dados.Telefone = PTelefone;
  return Dados.ToJson();
}

// Returns 0 when the request fails or the answer is no whole number, so 0 has to be read as no
// customer found.
int TGeralLgpd::BuscaCodCliente(const QString& CPF)
{
  try {
    // The CPF is one path segment of the address.
    const QString sResposta =
        Modulo().RequisicaoJSON(pPvAplicacao->APITrovDMS() + QStringLiteral("/GerLogLgpd/BuscaCodCliente/") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(CPF)),
                                QStringLiteral("GET"), QString(), true, true);
    // Blanks around the number are accepted, but " 123 " gives 123 while a 123 inside quotation
    // marks gives 0.
    bool bNumero = false;
    const int iCliente = sResposta.trimmed().toInt(&bNumero);
    return bNumero ? iCliente : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
