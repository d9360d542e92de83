#pragma once
// What an update of parts invoices meets in the dealer tables, as the update tests and the
// benchmarks enter it: the purchase transaction E01, supplier 10 delivering in SP (category 0),
// and for parts of NCM 8708 bought by E01 in SP the tax code 0 -> 60 and the ICMS-ST margin 40 of
// code 60.

#include <QStringList>

inline QStringList CompraDePecas()
{
  return {
      QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('E01', 'Compra')"),
      QStringLiteral(
          "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (10, 'FORNECEDOR', 'SP', 0)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 0, 60)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 60, 40)"),
  };
}
