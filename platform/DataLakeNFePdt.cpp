/*
 * Refuses by exception a technology text other than exactly CLIENTSERVER; case counts, so
 * "clientserver" is refused.
 */
#include "platform/DataLakeNFePdt.h"

void TDataLakeNFePdt::VerificaTecnologia(const QByteArray& sTecnologia)
{
  if (sTecnologia != "CLIENTSERVER")
    throw EDataLakeNFePdt(QStringLiteral("Tecnologia [%1] não suportada pela biblioteca TrovDmsDlkNFePdt.")
                              .arg(QString::fromLatin1(sTecnologia)));
}
