#pragma once
// TDataLakeNFePdt: the data-lake library TrovDmsDlkNFePdt, which sends one vehicle or one labour
// service of the dealer database to the data lake on the caller's connection. This system's
// implementation belongs to the general-functions module, which builds the documents and posts
// them with its data-lake export (modules/funcoes/integracoes/DataLakeVeiculos.h); this is the
// border its callers see.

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
  // sTecnologia: "CLIENTSERVER" (a single-byte text). Failures raise EDataLakeNFePdt.
  virtual void EnviaDLVeiculo(TConexaoGeral01& Conexao, const QByteArray& sTecnologia, int Empresa, int Revenda,
                              const QString& Veiculo) = 0;
  virtual void EnviaDLMaoDeObra(TConexaoGeral01& Conexao, const QByteArray& sTecnologia, int Empresa, int Revenda,
                                int Servico) = 0;

protected:
  // Raises for any technology but "CLIENTSERVER", the one the library serves.
  static void VerificaTecnologia(const QByteArray& sTecnologia);
};
