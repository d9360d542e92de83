#include "platform/DataLakeNFePdt.h"

namespace {

void Indisponivel(const QByteArray& sTecnologia, const QString& sOQue)
{
  if (sTecnologia != "CLIENTSERVER")
    throw EDataLakeNFePdt(QStringLiteral("Tecnologia [%1] não suportada pela biblioteca TrovDmsDlkNFePdt.")
                              .arg(QString::fromLatin1(sTecnologia)));
  throw EDataLakeNFePdt(
      QStringLiteral("A biblioteca TrovDmsDlkNFePdt não está disponível nesta instalação: %1 não enviado ao data lake.")
          .arg(sOQue));
}

} // namespace

void TDataLakeNFePdt::EnviaDLVeiculo(TConexaoGeral01&, const QByteArray& sTecnologia, int Empresa, int Revenda,
                                     const QString& Veiculo)
{
  Indisponivel(sTecnologia,
               QStringLiteral("veículo %1 (empresa %2, revenda %3)").arg(Veiculo).arg(Empresa).arg(Revenda));
}

void TDataLakeNFePdt::EnviaDLMaoDeObra(TConexaoGeral01&, const QByteArray& sTecnologia, int Empresa, int Revenda,
                                       int Servico)
{
  Indisponivel(sTecnologia,
               QStringLiteral("serviço %1 (empresa %2, revenda %3)").arg(Servico).arg(Empresa).arg(Revenda));
}
