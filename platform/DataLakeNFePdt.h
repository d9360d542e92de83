#pragma once
// TDataLakeNFePdt: the closed data-lake library TrovDmsDlkNFePdt, which sends one vehicle or one
// labour service of the dealer database to the data lake on the caller's connection. The
// library's service cannot be reached from this system: the default implementation checks its
// arguments and raises EDataLakeNFePdt saying so; installations and tests that reach a data lake
// put their own implementation in its place.

#include "platform/Geral01Contexto.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

class EDataLakeNFePdt : public std::runtime_error
{
public:
  explicit EDataLakeNFePdt(const QString& sMensagem) : std::runtime_error(sMensagem.toStdString()) {}
  QString Mensagem() const { return QString::fromStdString(what()); }
};

class TDataLakeNFePdt
{
public:
  virtual ~TDataLakeNFePdt() = default;
  // sTecnologia: "CLIENTSERVER" (a single-byte text); any other technology raises.
  virtual void EnviaDLVeiculo(TConexaoGeral01& Conexao, const QByteArray& sTecnologia, int Empresa, int Revenda,
                              const QString& Veiculo);
  virtual void EnviaDLMaoDeObra(TConexaoGeral01& Conexao, const QByteArray& sTecnologia, int Empresa, int Revenda,
                                int Servico);
};
