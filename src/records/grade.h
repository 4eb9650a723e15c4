#pragma once
// A grade of the product grids (GRADE); "0000" is the default grade of products without a grid.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TGrade : public plat::TPersistent {
    MV_CLASS(TGrade, plat::TPersistent)
public:
    std::string Codgrade;
    std::string Descricao;
    std::string Codgrupo;
    std::string Codsubgrupo;
    std::string Descgradecompleta;
    TDateTime Version;
    std::string Cod_grade_java;  // the web edition's id, as decimal digits
    int Idgradeecom = 0;
};
