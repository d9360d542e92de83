#pragma once
// The general module's side of its companion libraries: the views of the application object
// and of a database connection that VQGeral01 and VQPecas01 are handed before every call.

#include "platform/Geral01Contexto.h"

#include "db/ComandoPreparado.h"

#include <unordered_map>

class TAplicacao;
class TDialetoBanco;
class TSQLConnection;

// A TSQLConnection as the libraries see it; transactions go through the connection, so it
// always knows whether one is open, and the statements the libraries run again and again are
// kept prepared the database layer's way (TComandoPreparado: prepared again once the
// transaction they were prepared in is over). Given the database kind's dialect, it also
// writes apart from the open transaction (TEscritaApartada); without it, that is refused.
class TConexaoGeral01Adaptador final : public TConexaoGeral01
{
public:
  // The libraries' statements are reported to the database layer's trace (TMonitorSQL).
  explicit TConexaoGeral01Adaptador(TSQLConnection& conexao, const TDialetoBanco* pDialeto = nullptr);
  QSqlDatabase Banco() const override;
  bool EmTransacao() const override;
  void IniciaTransacao() override;
  void ComitaTransacao() override;
  void RollbackTransacao() override;
  QSqlQuery& ExecutaMantido(const QString& sComando, const std::vector<QVariant>& vValores) override;
  void GravaApartado(const std::function<void(TEscritaApartadaGeral01&)>& fEscrita) override;

private:
  TSQLConnection& conexaoPv;
  const TDialetoBanco* pPvDialeto;
  std::unordered_map<QString, TComandoPreparado> mapPvComandos;
};

// The application object as the libraries see it. The clock is the application's database
// clock, handed in by whoever owns the connection it reads.
class TAplicacaoGeral01Adaptador final : public TAplicacaoGeral01
{
public:
  using TRelogio = std::function<QDateTime(bool bDataBanco, bool bFusoHorario)>;
  TAplicacaoGeral01Adaptador(const TAplicacao& aplicacao, TRelogio relogio)
      : aplicacaoPv(aplicacao), relogioPv(std::move(relogio))
  {}
  int Empresa() const override;
  int Revenda() const override;
  int Usuario() const override;
  QString BancoDados() const override;
  QDateTime DataHora(bool bDataBanco, bool bFusoHorario) const override;
  bool LeCertificado(const QString& sArquivo, QByteArray& baConteudo, QString& sMotivo) const override;

private:
  const TAplicacao& aplicacaoPv;
  TRelogio relogioPv;
};
