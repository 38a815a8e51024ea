#include "records/test_variables.h"

#include <QProcessEnvironment>

QStringList TestVariablesInForce() {
    QStringList variables;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QUORVANE_TEST_"))) {
            variables << name + '=' + environment.value(name);
        }
    }
    variables.sort();
    return variables;
}
