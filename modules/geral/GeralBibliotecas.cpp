/*
 * Lets the companion libraries work through the application's own connection and application
 * object. Connection calls are passed to the wrapped TSQLConnection, and an EDatabaseError raised
 * there leaves as EGeral01 with the same message, the error type the libraries are given. Writes
 * apart from the open transaction run through a separate TEscritaApartada, committed once the
 * caller's function returns. Both adapters keep references, so the connection and the application
 * object must outlive them.
 */
#include "modules/geral/GeralBibliotecas.h"

#include "app/Aplicacao.h"
#include "app/LeituraArquivo.h"
#include "db/EscritaApartada.h"
#include "db/MonitorSQL.h"
#include "db/SQLConnection.h"

TConexaoGeral01Adaptador::TConexaoGeral01Adaptador(TSQLConnection& conexao, const TDialetoBanco* pDialeto)
    : conexaoPv(conexao), pPvDialeto(pDialeto)
{
  DefineRegistroComandosGeral01(&TMonitorSQL::Registra);
}

QSqlDatabase TConexaoGeral01Adaptador::Banco() const
{
  try {
    return conexaoPv.Banco();
  } catch (const EDatabaseError& e) {
    throw EGeral01(e.Mensagem());
  }
}

bool TConexaoGeral01Adaptador::EmTransacao() const { return conexaoPv.InTransaction(); }

void TConexaoGeral01Adaptador::IniciaTransacao()
{
  try {
    conexaoPv.BeginTransaction();
  } catch (const EDatabaseError& e) {
    throw EGeral01(e.Mensagem());
  }
}

void TConexaoGeral01Adaptador::ComitaTransacao()
{
  try {
    conexaoPv.Commit(0);
  } catch (const EDatabaseError& e) {
    throw EGeral01(e.Mensagem());
  }
}

void TConexaoGeral01Adaptador::RollbackTransacao()
{
  try {
    conexaoPv.Rollback(0);
  } catch (const EDatabaseError& e) {
    throw EGeral01(e.Mensagem());
  }
}

QSqlQuery& TConexaoGeral01Adaptador::ExecutaMantido(const QString& sComando, const std::vector<QVariant>& vValores)
{
  // Statements are kept by their exact text, so values belong in vValores: text with values
  // written into it would add a new entry for each value. Entries stay until the adapter is
  // destroyed.
  auto it = mapPvComandos.find(sComando);
  if (it == mapPvComandos.end())
    it = mapPvComandos.try_emplace(sComando, sComando).first;
  try {
    return it->second.Executa(conexaoPv, vValores);
  } catch (const EDatabaseError& e) {
    throw EGeral01(e.Mensagem());
  }
}

namespace {

// Besides the message, the error carries whether it was a conflict, judged from the message text,
// so the caller can tell that case apart.
EGeral01 ErroApartado(const EDatabaseError& e) { return EGeral01(e.Mensagem(), TEscritaApartada::Conflito(e.Mensagem())); }

// The apart write's statements as the libraries see them: database errors become EGeral01.
class TEscritaApartadaAdaptada final : public TEscritaApartadaGeral01
{
public:
  explicit TEscritaApartadaAdaptada(TEscritaApartada& escrita) : escritaPv(escrita) {}
  int Executa(const QString& sComando, const std::vector<QVariant>& vValores) override
  {
    try {
      return escritaPv.Executa(sComando, vValores);
    } catch (const EDatabaseError& e) {
      throw ErroApartado(e);
    }
  }
  std::optional<std::vector<QVariant>> PrimeiraLinha(const QString& sComando,
                                                     const std::vector<QVariant>& vValores) override
  {
    try {
      return escritaPv.PrimeiraLinha(sComando, vValores);
    } catch (const EDatabaseError& e) {
      throw ErroApartado(e);
    }
  }

private:
  TEscritaApartada& escritaPv;
};

} // namespace

void TConexaoGeral01Adaptador::GravaApartado(const std::function<void(TEscritaApartadaGeral01&)>& fEscrita)
{
  // Without a dialect no separate write can be built, so the base class answers.
  if (!pPvDialeto)
    return TConexaoGeral01::GravaApartado(fEscrita);
  try {
    // Comita runs only after fEscrita returns; an exception from it skips the commit. The adapter
    // passed to fEscrita lives only during this call and must not be kept.
    TEscritaApartada escrita(conexaoPv, *pPvDialeto);
    TEscritaApartadaAdaptada adaptada(escrita);
    fEscrita(adaptada);
    escrita.Comita();
  } catch (const EDatabaseError& e) {
    // Opening the connection of its own, or committing there.
    throw ErroApartado(e);
  }
}

int TAplicacaoGeral01Adaptador::Empresa() const { return aplicacaoPv.Empresa(); }

int TAplicacaoGeral01Adaptador::Revenda() const { return aplicacaoPv.Revenda(); }

int TAplicacaoGeral01Adaptador::Usuario() const { return aplicacaoPv.Usuario(); }

QString TAplicacaoGeral01Adaptador::BancoDados() const { return aplicacaoPv.BancoDados(); }

QDateTime TAplicacaoGeral01Adaptador::DataHora(bool bDataBanco, bool bFusoHorario) const
{
  // Calling an empty std::function would raise std::bad_function_call; this check gives the
  // libraries an EGeral01 instead.
  if (!relogioPv)
    throw EGeral01(QStringLiteral("Relógio do banco de dados indisponível."));
  return relogioPv(bDataBanco, bFusoHorario);
}

bool TAplicacaoGeral01Adaptador::LeCertificado(const QString& sArquivo, QByteArray& baConteudo, QString& sMotivo) const
{
  return LeArquivo(sArquivo, LimiteCertificado, baConteudo, sMotivo);
}
