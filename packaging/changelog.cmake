# Makes the package's changelog.gz from NEWS.md (cmake -DNEWS= -DSCRIPT= -DMAINTAINER=
# -DOUTPUT= -P changelog.cmake): changelog.awk writes OUTPUT, gzip -9n compresses it with
# no name or time inside.
execute_process(COMMAND awk -v package=solberiantus -v maintainer=${MAINTAINER} -f ${SCRIPT} ${NEWS}
                OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "NEWS.md could not be made into a changelog")
endif()
execute_process(COMMAND gzip -9nf ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${OUTPUT}")
endif()
